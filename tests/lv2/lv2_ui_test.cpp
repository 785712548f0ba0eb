// The LV2 UI as a host drives it, under a private Xvfb: embedded in the host's window at the scale
// the host asks for, sized to the host, gestures as touch-framed port writes, port events shown on
// the panel, the plug-in's live picture through instance-access, the idle loop, and refusals.

#include "lv2/lv2_ui.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "lv2/lv2_entry.h"
#include "lv2/lv2_plugin.h"
#include "support/xvfb_server.h"

namespace orvella::test {
namespace {

using lv2::Lv2Ui;

const char* const STEREO = ORVELLA_LV2_URI "#stereo";

// The host's side: its window, URID map, options, and records of what the UI asked for.
class UiHost {
  public:
    // Connects to the display in DISPLAY, so each test makes its XvfbServer first.
    UiHost() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X connection");
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        parent_ = xcb_generate_id(connection_);
        // 1700 x 900 leaves room for the largest editor opened here, 1600 x 836 at scale 2.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, parent_, screen->root, 0, 0, 1700, 900, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(connection_, parent_);
        // The UI is handed the window's ID but not this connection, so the requests must leave the
        // buffer before another client can use the window.
        xcb_flush(connection_);
    }
    // Disconnecting also destroys the parent window and whatever is embedded in it, so a UI should
    // be gone by then. The tests declare it after the host, which gives that order.
    ~UiHost() { xcb_disconnect(connection_); }

    struct Write {
        std::uint32_t port;
        float value;
    };
    struct Touch {
        std::uint32_t port;
        bool grabbed;
    };

    // Features as a host would pass them; scale 0 leaves the scale option out.
    const LV2_Feature* const* features(float scale, float sample_rate, void* instance) {
        // The returned array and all it points to belong to this object and are rebuilt by the
        // next call, which makes pointers from an earlier call stale.
        options_.clear();
        if (scale > 0.0f)
            options_.push_back({LV2_OPTIONS_INSTANCE, 0, map(LV2_UI__scaleFactor), sizeof(float),
                                map(LV2_ATOM__Float), &scale_});
        if (sample_rate > 0.0f)
            options_.push_back({LV2_OPTIONS_INSTANCE, 0, map(LV2_PARAMETERS__sampleRate), sizeof(float),
                                map(LV2_ATOM__Float), &rate_});
        // A zeroed entry ends the option list.
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
        // The options hold the addresses of these two members, so setting them after the list is
        // built still works: nobody reads them before the return.
        scale_ = scale;
        rate_ = sample_rate;
        // The parent feature carries the window ID itself in its data pointer, not the address of
        // one. options_.data() is taken here, after the last push_back, because growing the vector
        // could move it.
        storage_ = {
            {LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent_))},
            {LV2_UI__resize, &resize_},
            {LV2_UI__touch, &touch_},
            {LV2_URID__map, &map_},
            {LV2_OPTIONS__options, options_.data()},
        };
        if (instance != nullptr) storage_.push_back({LV2_INSTANCE_ACCESS_URI, instance});
        pointers_.clear();
        // Pointers are collected once storage_ is complete, since adding the instance feature may
        // reallocate it. The null after them ends the feature list.
        for (const LV2_Feature& f : storage_) pointers_.push_back(&f);
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

    // Returns null when the UI refuses, with the reason in `error` if the caller asked for it. The
    // UI gets `this` as its controller, so the host must outlive it.
    std::unique_ptr<Lv2Ui> open(float scale = 0.0f, float sample_rate = 0.0f, void* instance = nullptr,
                                const char* uri = STEREO, std::string* error = nullptr) {
        std::string why;
        auto ui = Lv2Ui::create(uri, &UiHost::write, this,
                                lv2::UiFeatures::read(features(scale, sample_rate, instance)), why);
        if (error != nullptr) *error = why;
        return ui;
    }

    xcb_window_t parent() const { return parent_; }
    xcb_connection_t* connection() const { return connection_; }
    std::vector<Write> writes;
    std::vector<Touch> touches;
    std::pair<int, int> resized{0, 0};

  private:
    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
                      std::uint32_t protocol, const void* buffer) {
        auto* host = static_cast<UiHost*>(controller);
        // A failed ASSERT returns from this callback, so a write of the wrong size or protocol is
        // never recorded. Protocol 0 means a plain float for a control port.
        ASSERT_EQ(size, sizeof(float));
        ASSERT_EQ(protocol, 0u);
        host->writes.push_back({port, *static_cast<const float*>(buffer)});
    }
    static void touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
        static_cast<UiHost*>(handle)->touches.push_back({port, grabbed});
    }
    static int resize(LV2UI_Feature_Handle handle, int width, int height) {
        static_cast<UiHost*>(handle)->resized = {width, height};
        // Zero tells the UI that the resize was accepted.
        return 0;
    }
    // The same URI gets the same number for the life of the host. Numbers are the index plus one
    // because 0 is reserved in LV2 for "no URID": on a fresh host opened with a scale, the scale
    // factor becomes 1 and the float type 2.
    static LV2_URID map_uri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<UiHost*>(handle)->uris_;
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }
    LV2_URID map(const char* uri) { return map_uri(this, uri); }

    xcb_connection_t* connection_;
    xcb_window_t parent_ = 0;
    std::vector<std::string> uris_;
    // These three structures hold the host's own address, so a UiHost must stay where it was
    // built.
    LV2_URID_Map map_{this, &UiHost::map_uri};
    LV2UI_Resize resize_{this, &UiHost::resize};
    LV2UI_Touch touch_{this, &UiHost::touch};
    float scale_ = 1.0f;
    float rate_ = 0.0f;
    std::vector<LV2_Options_Option> options_;
    std::vector<LV2_Feature> storage_;
    std::vector<const LV2_Feature*> pointers_;
};

// The widget is a window ID stored in a pointer, the reverse of how the parent was passed in.
xcb_window_t window_of(const Lv2Ui& ui) {
    return static_cast<xcb_window_t>(reinterpret_cast<std::uintptr_t>(ui.widget()));
}

std::pair<int, int> size_of(xcb_connection_t* c, xcb_window_t w) {
    // Waits for the server's answer, so it sees the size the server holds now. A window that no
    // longer exists gives {0, 0}.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    if (g == nullptr) return {0, 0};
    const std::pair<int, int> size{g->width, g->height};
    std::free(g);
    return size;
}

xcb_window_t parent_of(xcb_connection_t* c, xcb_window_t w) {
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (tree == nullptr) return 0;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    return parent;
}

// Calls idle as a host's loop does, for a while.
void idle_for(Lv2Ui& ui, std::chrono::milliseconds time) {
    // The 10 ms pause makes this at most about 100 idle calls a second. The result of idle is
    // ignored, so a closed UI doesn't end the loop early.
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        ui.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(Lv2UiTest, OpensInTheHostsWindowAtTheHostsScaleAndTellsTheHostItsSize) {
    XvfbServer xvfb;
    UiHost host;
    struct Case {
        float scale;  // 0: no option
        int width;
        int height;
    };
    // 1.5 x 418 is exactly 627, so no rounding enters. The sizes all differ, so a resize left over
    // from the case before can't satisfy the check. Each UI is destroyed before the next one opens
    // in the same parent.
    for (const Case& k : {Case{0.0f, 800, 418}, Case{2.0f, 1600, 836}, Case{1.5f, 1200, 627}}) {
        SCOPED_TRACE(k.scale);
        auto ui = host.open(k.scale);
        ASSERT_NE(ui, nullptr);
        const xcb_window_t window = window_of(*ui);
        ASSERT_NE(window, 0u);
        EXPECT_EQ(parent_of(host.connection(), window), host.parent());
        EXPECT_EQ(size_of(host.connection(), window), std::make_pair(k.width, k.height));
        EXPECT_EQ(host.resized, std::make_pair(k.width, k.height));
        EXPECT_EQ(ui->idle(), 0);
    }
}

TEST(Lv2UiTest, RefusesWithOneLineWhenItCannotOpen) {
    XvfbServer xvfb;
    UiHost host;
    std::string error;
    EXPECT_EQ(host.open(0.0f, 0.0f, nullptr, "urn:not-ours", &error), nullptr);
    EXPECT_EQ(error, "not an ORVELLA plug-in");

    // Through the descriptor, as a host calls it: no parent window.
    const LV2UI_Descriptor* descriptor = lv2::ui_descriptor(0);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(lv2::ui_descriptor(1), nullptr);
    // A feature list holding nothing but its terminator, the least a host can pass.
    const LV2_Feature* none[] = {nullptr};
    LV2UI_Widget widget = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(descriptor->instantiate(
                  descriptor, STEREO, "",
                  [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {}, nullptr,
                  &widget, none),
              nullptr);
    // Comparing the whole captured text also shows that nothing else was printed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ORVELLA: no editor: the host gave no parent window (ui:parent)\n");
}

TEST(Lv2UiTest, AKnobDragIsTouchedThenWrittenThenReleased) {
    XvfbServer xvfb;
    UiHost host;
    auto ui = host.open();
    ASSERT_NE(ui, nullptr);
    idle_for(*ui, std::chrono::milliseconds(200));
    // The VOLUME knob (port 6) dragged down by 40 units: from 0 dB to -7.2 dB.
    const std::string w = std::to_string(window_of(*ui));
    const std::string command = "xdotool mousemove --window " + w +
                                " 688 305 mousedown 1 mousemove --window " + w +
                                " 688 325 mousemove --window " + w + " 688 345 mouseup 1";
    // This blocks the thread until xdotool has finished, and idle isn't called meanwhile. The UI
    // handles the drag in the loop below.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The second touch is the release, which ends the gesture. After 10 s the loop gives up and
    // the size check below reports what arrived.
    while (host.touches.size() < 2 && std::chrono::steady_clock::now() < deadline)
        idle_for(*ui, std::chrono::milliseconds(50));

    ASSERT_EQ(host.touches.size(), 2u);
    EXPECT_EQ(host.touches[0].port, 6u);
    EXPECT_TRUE(host.touches[0].grabbed);
    EXPECT_EQ(host.touches[1].port, 6u);
    EXPECT_FALSE(host.touches[1].grabbed);
    ASSERT_FALSE(host.writes.empty());
    for (const auto& write : host.writes) EXPECT_EQ(write.port, 6u);
    // Plain values, in dB, as the port carries them.
    EXPECT_NEAR(host.writes.back().value, -7.2f, 1e-4f);
    // Exact equality, unlike the check above: the port must carry the very float the UI's own
    // parameter holds.
    EXPECT_EQ(ui->shares().params->volume.unmodulated_plain(), host.writes.back().value);
}

TEST(Lv2UiTest, PortEventsReachThePanelByTheParameterRules) {
    XvfbServer xvfb;
    UiHost host;
    auto ui = host.open();
    ASSERT_NE(ui, nullptr);
    const EqParams& params = *ui->shares().params;
    // Sends a value as a host does for a control port: four bytes in format 0.
    const auto send = [&](std::uint32_t port, float value) { ui->port_event(port, sizeof value, 0, &value); };
    send(0, 5.0f);
    EXPECT_EQ(params.tilt.unmodulated_plain(), 5.0f);
    // NaN is refused, so the 5.0 sent before must survive.
    send(0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(params.tilt.unmodulated_plain(), 5.0f);
    // Above the range, so it is clamped to the 12 dB maximum.
    send(6, 99.0f);
    EXPECT_EQ(params.volume.unmodulated_plain(), 12.0f);
    // A stepped parameter takes the nearest step, so 2.4 becomes 2.
    send(10, 2.4f);
    EXPECT_EQ(params.low_slope.get(), 2);
    // Another format, or a size that is not a float, is not a control value.
    const double wide = 3.0;
    // Eight bytes in the right format, then four bytes in the wrong one. Either, if accepted,
    // would move bass from its default of 0.
    ui->port_event(2, sizeof wide, 0, &wide);
    const float other = -3.0f;
    ui->port_event(2, sizeof other, 1, &other);
    EXPECT_EQ(params.bass.unmodulated_plain(), 0.0f);
    // The panel's Bypass switch is lit while either bypass port says so.
    struct Case {
        float bypass;
        float enabled;
        bool lit;
    };
    // The cases run on one UI, so each port's last value has to be remembered. In the last step
    // bypass goes to 0 while enabled is still 0, and the switch goes out once enabled returns to
    // 1.
    for (const Case& k :
         {Case{1, 1, true}, Case{0, 1, false}, Case{0, 0, true}, Case{1, 0, true}, Case{0, 1, false}}) {
        send(7, k.bypass);
        send(13, k.enabled);
        EXPECT_EQ(params.bypass.get(), k.lit) << k.bypass << " " << k.enabled;
    }
    EXPECT_EQ(ui->idle(), 0);
}

TEST(Lv2UiTest, ThePlugInsLivePictureThroughInstanceAccessElseTheHostsRate) {
    XvfbServer xvfb;
    UiHost host;
    const LV2_Descriptor* descriptor = lv2::plugin_descriptor(0);
    const LV2_Feature* none[] = {nullptr};
    // Made directly through the descriptor at 96 kHz, a rate the UI can learn from the instance
    // alone, as the first open below passes no rate option.
    LV2_Handle instance = descriptor->instantiate(descriptor, 96000.0, "", none);
    ASSERT_NE(instance, nullptr);
    {
        auto ui = host.open(0.0f, 0.0f, instance);
        ASSERT_NE(ui, nullptr);
        const PluginShares live = static_cast<lv2::Lv2Plugin*>(instance)->shares();
        // Pointer equality: the UI must read the instance's own ring and peak, not copies of them.
        EXPECT_EQ(ui->shares().ring, live.ring);
        EXPECT_EQ(ui->shares().peak, live.peak);
        EXPECT_EQ(ui->shares().sample_rate->load(), 96000.0f);
        // The parameters stay the UI's own, fed by port events.
        EXPECT_NE(ui->shares().params, live.params);
    }
    {
        auto ui = host.open(0.0f, 88200.0f, nullptr);
        ASSERT_NE(ui, nullptr);
        // Without an instance the UI has a ring of its own, and its rate comes from the host's
        // option.
        EXPECT_NE(ui->shares().ring, static_cast<lv2::Lv2Plugin*>(instance)->shares().ring);
        EXPECT_EQ(ui->shares().sample_rate->load(), 88200.0f);
    }
    // Both UIs ended with their scopes, so nothing still points into the instance when it is
    // freed.
    descriptor->cleanup(instance);
}

TEST(Lv2UiTest, IdleSaysSoOnceTheHostsWindowIsGone) {
    XvfbServer xvfb;
    UiHost host;
    auto ui = host.open();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->idle(), 0);
    // Destroying the parent takes the embedded editor with it, from a connection the UI doesn't
    // control.
    xcb_destroy_window(host.connection(), host.parent());
    xcb_flush(host.connection());
    int result = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The news reaches the UI asynchronously, so idle may still return 0 a few times. The call
    // comes before the deadline test, so `result` holds the latest answer when the loop ends.
    while ((result = ui->idle()) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(result, 0);
}

}  // namespace
}  // namespace orvella::test
