// jalv, a real LV2 host from Debian, on a private JACK server (dummy driver) and a private Xvfb: it
// loads the plug-in with its UI embedded at 800 x 418, and a drag on the VOLUME knob in that UI
// changes the control port, heard in the audio jalv plays.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lv2_host.h"
#include "standalone/jack_tester.h"
#include "standalone/test_helpers.h"
#include "support/child_process.h"
#include "support/jack_server.h"
#include "support/xvfb_server.h"

namespace orvella::test {
namespace {

using namespace std::chrono_literals;

// A look at the X server over the test's own connection, separate from jalv's. Window ids are
// server-wide, so an id found here can be handed to xdotool.
class Screen {
  public:
    // The null display name makes xcb take the server from DISPLAY, so that must already name the
    // right one. xcb_connect reports failure through the connection's error state, not by a null
    // pointer.
    Screen() : c_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(c_)) throw std::runtime_error("no X connection");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Screen() { xcb_disconnect(c_); }

    // A window without children of exactly this size, under a top-level window titled `title`.
    xcb_window_t find_leaf(const std::string& title, int width, int height) {
        // Titles are compared exactly, and only on the root's direct children; deeper windows are
        // matched by size alone.
        for (const xcb_window_t top : children(root_))
            if (name(top) == title)
                if (const xcb_window_t leaf = leaf_of_size(top, width, height)) return leaf;
        // Zero is no valid window id, so callers can poll until the result is nonzero.
        return 0;
    }

  private:
    std::vector<xcb_window_t> children(xcb_window_t w) {
        std::vector<xcb_window_t> out;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
        // A window can vanish between being listed and being queried; it then counts as having no
        // children.
        if (tree == nullptr) return out;
        const xcb_window_t* list = xcb_query_tree_children(tree);
        // The list points into the reply, so it is copied out before the reply is freed.
        out.assign(list, list + xcb_query_tree_children_length(tree));
        std::free(tree);
        return out;
    }
    std::string name(xcb_window_t w) {
        // The length limit counts 32-bit units, so 256 allows 1024 bytes of title. The value has
        // no terminating zero, hence the explicit length below; a window without the property
        // gives an empty string.
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
        if (p == nullptr) return {};
        std::string text(static_cast<const char*>(xcb_get_property_value(p)),
                         static_cast<std::size_t>(xcb_get_property_value_length(p)));
        std::free(p);
        return text;
    }
    // Depth-first search. A window that has children is never returned itself, even at the right
    // size, so a container as large as the editor is passed over for the leaf inside it.
    xcb_window_t leaf_of_size(xcb_window_t w, int width, int height) {
        const auto kids = children(w);
        if (kids.empty()) {
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
            const bool match = g != nullptr && g->width == width && g->height == height;
            std::free(g);
            return match ? w : 0;
        }
        for (const xcb_window_t k : kids)
            if (const xcb_window_t found = leaf_of_size(k, width, height)) return found;
        return 0;
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
};

TEST(Lv2Jalv, LoadsThePluginWithItsUiAndAKnobDragChangesTheControlPort) {
    if (!host_environment().empty())
        GTEST_SKIP()
            << "jalv.gtk3 does not start with the sanitizer runtime preloaded; lv2_ui_tests drive the UI";
    // Declaration order matters: jalv needs both servers up when it starts, and destruction in
    // reverse order ends it before they go.
    XvfbServer xvfb;
    JackServer server(48000, 1024);
    JackTester tester;
    // The process id keeps parallel runs apart, and --exact-jack-name holds jalv to this name,
    // from which the port names below are built.
    const std::string client = "orvella-lv2-" + std::to_string(getpid());
    std::vector<std::string> environment = host_environment();
    environment.push_back("LV2_PATH=" + lv2_path());
    environment.push_back("NO_AT_BRIDGE=1");  // no accessibility bus on a private display
    ChildProcess jalv({"jalv.gtk3", "--jack-name", client, "--exact-jack-name", STEREO_URI}, environment);

    Screen screen;
    xcb_window_t ui = 0;
    ASSERT_TRUE(eventually([&] { return (ui = screen.find_leaf("ORVELLA", 800, 418)) != 0; }, 30s))
        << "no 800 x 418 editor in jalv's window";
    const std::string in_l = client + ":in_l", in_r = client + ":in_r";
    ASSERT_TRUE(eventually(
        [&] { return jack_port_by_name(tester.client(), (client + ":out_r").c_str()) != nullptr; }));
    // The one tester output feeds both inputs, while each plug-in output goes to its own tester
    // input, so the channels are measured separately.
    for (const auto& [from, to] :
         {std::pair{std::string("tester:out"), in_l}, std::pair{std::string("tester:out"), in_r},
          std::pair{client + ":out_l", std::string("tester:in_1")},
          std::pair{client + ":out_r", std::string("tester:in_2")}})
        ASSERT_EQ(jack_connect(tester.client(), from.c_str(), to.c_str()), 0) << from << " -> " << to;
    ASSERT_TRUE(tester.wait_connected("tester:in_2", (client + ":out_r").c_str()));

    // Each call starts a new recording and returns the peak of its first 9600 frames per channel.
    const auto level = [&] {
        tester.start_recording();
        EXPECT_TRUE(eventually([&] { return tester.recorded() >= 9600; }));
        std::array<double, 2> peaks{};
        for (int c = 0; c < 2; ++c) peaks[c] = peak(tester.channel(c), 0, 9600);
        return peaks;
    };
    std::array<double, 2> before{};
    // The defaults pass a 1 kHz tone through unchanged once the connections carry it.
    ASSERT_TRUE(eventually(
        [&] {
            // The last reading stays in `before` and becomes the reference for the gains after the
            // drag.
            before = level();
            return std::abs(before[0] - 0.8) < 0.01;
        },
        20s))
        << before[0];

    // VOLUME dragged down by 40 units: from 0 dB to -7.2 dB, through the UI, jalv and the port.
    const std::string w = std::to_string(ui);
    // Coordinates are relative to the editor window. The pointer goes from y 305 to 345 in two
    // moves of 20 with the button held.
    const std::string drag = "xdotool mousemove --window " + w + " 688 305 mousedown 1 mousemove --window " +
                             w + " 688 325 mousemove --window " + w + " 688 345 mouseup 1";
    ASSERT_EQ(std::system(drag.c_str()), 0);
    std::array<double, 2> gains{};
    const auto measured = [&] {
        const auto now = level();
        // Gain relative to the earlier peak: 0.8 falling to about 0.349 gives 20 * log10(0.436) =
        // -7.2 dB.
        for (int c = 0; c < 2; ++c) gains[c] = 20.0 * std::log10(now[c] / before[c]);
        return std::abs(gains[0] + 7.2) < 0.05 && std::abs(gains[1] + 7.2) < 0.05;
    };
    // Polled because a recording may begin before the new value has reached the audio.
    EXPECT_TRUE(eventually(measured, 20s)) << gains[0] << " " << gains[1];
    EXPECT_TRUE(jalv.running());
}

}  // namespace
}  // namespace orvella::test
