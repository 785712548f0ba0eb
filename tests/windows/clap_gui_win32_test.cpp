// The editor embedded as a Windows host embeds it, under wine in a private Xvfb: a host window of
// ours, the plug-in's child window in it, this thread's message loop running as a host's does. The
// child's pixels are held against the Linux build's orvella-render picture of the same state.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <limits>

#include "clap/clap_test_host.h"
#include "clap/tilt_drag.h"
#include "windows/linux_reference.h"
#include "windows/wic_png.h"
#include "windows/win32_test_windows.h"

namespace orvella::test {
namespace {

using namespace std::chrono_literals;

const clap_plugin_gui_t& gui_of(const PluginHandle& plugin) {
    const auto* g = plugin.ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (g == nullptr) throw std::runtime_error("no gui extension");
    return *g;
}

std::string reference_path(const std::string& file) {
    return std::string(ORVELLA_LINUX_REFERENCE) + "/" + file;
}

// Applies settings as a host's typed entry does: the parameter's text to value, then a flush.
void apply_settings(const PluginHandle& plugin, const std::vector<TextChange>& settings) {
    InputEvents events;
    for (const TextChange& s : settings) {
        double value = 0.0;
        ASSERT_TRUE(plugin.params().text_to_value(plugin.get(), fnv_id(s.id), s.text, &value)) << s.text;
        events.add(value_event(fnv_id(s.id), value));
    }
    plugin.params().flush(plugin.get(), events.get(), nullptr);
}

class ClapGuiWin32 : public ::testing::Test {
  protected:
    clap_window_t parent_window() const {
        clap_window_t w{};
        w.api = CLAP_WINDOW_API_WIN32;
        w.win32 = parent.hwnd();
        return w;
    }
    // The window shows exactly the Linux build's picture of the case, within 2 levels a channel, once it
    // has painted (from this thread's loop, which runs meanwhile).
    void expect_shows(HWND child, const PictureCase& picture) {
        int width = 0, height = 0;
        const auto expected = read_png_words(reference_path(picture.file()), width, height);
        ASSERT_FALSE(expected.empty()) << "no reference picture " << picture.file();
        ASSERT_EQ(client_size(child), std::make_pair(width, height));
        std::vector<std::uint32_t> shown;
        pump_messages_until([&] {
            shown = window_pixels(child, width, height);
            return largest_channel_difference(shown, expected) <= 2;
        });
        EXPECT_LE(largest_channel_difference(shown, expected), 2)
            << picture.name << ": differs at " << where_pictures_differ(shown, expected, width, 2);
    }

    TestParentWindow parent{1800, 1000};
    TestHost host;
};

TEST_F(ClapGuiWin32, Win32ApiWithoutHostTimersOrDescriptors) {
    host.offer_timer_support = false;
    host.offer_posix_fd_support = false;
    PluginHandle plugin(host);
    const auto& g = gui_of(plugin);
    EXPECT_TRUE(g.is_api_supported(plugin.get(), CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE(g.is_api_supported(plugin.get(), CLAP_WINDOW_API_WIN32, true));
    EXPECT_FALSE(g.is_api_supported(plugin.get(), CLAP_WINDOW_API_X11, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(g.get_preferred_api(plugin.get(), &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_WIN32);
    EXPECT_FALSE(floating);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false)) << "the window drives itself";
    const clap_window_t window = parent_window();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    EXPECT_TRUE(pump_messages_until([&] { return parent.children().size() == 1; }));
    g.destroy(plugin.get());
    EXPECT_TRUE(parent.children().empty());
}

TEST_F(ClapGuiWin32, FullCycleTwiceShowsTheLinuxPictureAndLeavesNothingBehind) {
    PluginHandle plugin(host);
    const auto& g = gui_of(plugin);
    const clap_window_t window = parent_window();
    EXPECT_FALSE(g.set_parent(plugin.get(), &window));  // not created yet

    struct Round {
        const PictureCase& picture;
        std::uint32_t width, height;
    };
    for (const Round round : {Round{PICTURE_CASES[1], 1600, 836}, Round{PICTURE_CASES[0], 800, 418}}) {
        ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));
        EXPECT_FALSE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));  // once
        for (const double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
            EXPECT_FALSE(g.set_scale(plugin.get(), bad)) << bad;
        ASSERT_TRUE(g.set_scale(plugin.get(), round.picture.scale));
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(g.get_size(plugin.get(), &w, &h));
        EXPECT_EQ(w, round.width);
        EXPECT_EQ(h, round.height);

        ASSERT_TRUE(g.set_parent(plugin.get(), &window));
        EXPECT_FALSE(g.set_parent(plugin.get(), &window));  // one window per create
        EXPECT_FALSE(g.set_scale(plugin.get(), 3.0));       // refused while open
        EXPECT_TRUE(g.show(plugin.get()));
        pump_messages_until([&] { return parent.children().size() == 1; });

        const auto children = parent.children();
        ASSERT_EQ(children.size(), 1u);
        const HWND child = children[0];
        EXPECT_EQ(client_size(child),
                  std::make_pair(static_cast<int>(round.width), static_cast<int>(round.height)));
        EXPECT_TRUE(IsWindowVisible(child));
        expect_shows(child, round.picture);

        EXPECT_TRUE(g.hide(plugin.get()));
        EXPECT_FALSE(IsWindowVisible(child));
        EXPECT_TRUE(g.show(plugin.get()));
        EXPECT_TRUE(IsWindowVisible(child));
        expect_shows(child, round.picture);

        g.destroy(plugin.get());
        EXPECT_FALSE(IsWindow(child));
        EXPECT_TRUE(parent.children().empty());
        g.destroy(plugin.get());  // a second destroy is harmless
        // Nothing was asked of the host's loop.
        EXPECT_TRUE(host.timers.empty());
        EXPECT_TRUE(host.fds.empty());
    }
}

TEST_F(ClapGuiWin32, SettingsShowAsOrvellaRenderDrawsThem) {
    PluginHandle plugin(host);
    const PictureCase& picture = PICTURE_CASES[2];
    apply_settings(plugin, picture.settings);
    const auto& g = gui_of(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));
    const clap_window_t window = parent_window();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    ASSERT_TRUE(pump_messages_until([&] { return parent.children().size() == 1; }));
    expect_shows(parent.children()[0], picture);
    g.destroy(plugin.get());
}

TEST_F(ClapGuiWin32, BadParentsAreRefused) {
    PluginHandle plugin(host);
    const auto& g = gui_of(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));
    clap_window_t w = parent_window();
    w.win32 = nullptr;
    EXPECT_FALSE(g.set_parent(plugin.get(), &w));
    w = parent_window();
    w.api = CLAP_WINDOW_API_X11;
    EXPECT_FALSE(g.set_parent(plugin.get(), &w));
    EXPECT_FALSE(g.set_parent(plugin.get(), nullptr));
    TestParentWindow gone(100, 100);
    w.api = CLAP_WINDOW_API_WIN32;
    w.win32 = gone.hwnd();
    gone.destroy();
    EXPECT_FALSE(g.set_parent(plugin.get(), &w));
    EXPECT_FALSE(g.show(plugin.get()));
    EXPECT_TRUE(parent.children().empty());
    g.destroy(plugin.get());
}

// A drag on the tilt knob with real mouse input reaches the host as one gesture with values.
TEST_F(ClapGuiWin32, DragBecomesGestureEvents) {
    PluginHandle plugin(host);
    const auto& g = gui_of(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));
    const clap_window_t window = parent_window();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    ASSERT_TRUE(pump_messages_until([&] { return parent.children().size() == 1; }));
    const HWND child = parent.children()[0];
    ASSERT_TRUE(IsWindowVisible(child));
    // Each step waits until the editor's window has taken it from the queue (and the loop has dispatched
    // it): on a busy machine wine's input comes late, and a step sent before the last arrived is lost.
    const TakenMessages taken(child);
    const auto move_to = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(child, &p);
        SetCursorPos(p.x, p.y);
        EXPECT_TRUE(pump_messages_until([&] { return taken.count(WM_MOUSEMOVE, MAKELPARAM(x, y)) > 0; }))
            << "no move to " << x << ", " << y;
    };
    const auto button = [&](DWORD flags, UINT message) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        SendInput(1, &input, sizeof input);
        EXPECT_TRUE(pump_messages_until([&] { return taken.count(message) > 0; })) << "no button message";
    };
    // The tilt knob's cap sits at (350, 238); dragging up by 40 units turns it by 0.2.
    move_to(350, 238);
    button(MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDOWN);
    move_to(350, 218);
    move_to(350, 198);
    button(MOUSEEVENTF_LEFTUP, WM_LBUTTONUP);
    EXPECT_GT(host.flush_requests, 0);

    expect_one_tilt_drag_gesture(plugin);
    g.destroy(plugin.get());
}

// With no host timer, the window's own ticks send what a full gesture queue held back, as the
// host's timer does on Linux: the last value arrives although the user has stopped.
TEST_F(ClapGuiWin32, HeldBackGesturesGoOutOnTheWindowsOwnTicks) {
    PluginHandle plugin(host);
    const auto& g = gui_of(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));
    const clap_window_t window = parent_window();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    ASSERT_TRUE(pump_messages_until([&] { return parent.children().size() == 1; }));
    const HWND child = parent.children().at(0);
    // The bass knob at (555, 175): 400 wheel lines down, each a begin, a value and an end: more
    // than the queue between editor and plug-in holds (1024) while nobody drains it.
    PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(555, 175));
    for (int i = 0; i < 400; ++i)
        PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(5, 5));
    pump_messages_for(200ms);
    OutputEvents first;
    plugin.params().flush(plugin.get(), nullptr, first.get());
    EXPECT_GE(first.events.size(), 1000u);
    EXPECT_LE(first.events.size(), 1024u);
    // Drained: the next ticks send the held gesture's rest, with no input at all (the host flushes until
    // it has come).
    OutputEvents second;
    pump_messages_until([&] {
        plugin.params().flush(plugin.get(), nullptr, second.get());
        return !second.events.empty();
    });
    ASSERT_FALSE(second.events.empty());
    EXPECT_LE(second.events.size(), 3u);
    EXPECT_EQ(second.events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
    // Every gesture begun was ended, and the last value is the bottom of the knob.
    std::size_t begins = 0, ends = 0;
    for (const auto* events : {&first.events, &second.events})
        for (const OutputEvent& e : *events) {
            EXPECT_EQ(e.param_id, fnv_id("bass"));
            begins += e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 1 : 0;
            ends += e.type == CLAP_EVENT_PARAM_GESTURE_END ? 1 : 0;
        }
    EXPECT_EQ(begins, ends);
    EXPECT_EQ(plugin.value(fnv_id("bass")), 0.0);
    g.destroy(plugin.get());
}

}  // namespace
}  // namespace orvella::test
