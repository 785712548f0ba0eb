// The editor embedded as a Windows host embeds it, under wine in a private Xvfb: a host window of
// ours, the plug-in's child window in it, this thread's message loop running as a host's does. The
// child's pixels are held against the Linux build's orvella-render picture of the same state. The
// cases every system shares are in clap/clap_gui_cases.cpp; this system's own follow them.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <stdexcept>

#include "clap/clap_gui_cases.h"
#include "windows/linux_reference.h"
#include "windows/wic_png.h"
#include "windows/win32_test_windows.h"

namespace orvella::test {
namespace {

using namespace std::chrono_literals;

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

HWND hwnd_of(SystemWindow window) {
    return reinterpret_cast<HWND>(window);
}

clap_window_t window_of(HWND hwnd) {
    clap_window_t w{};
    w.api = CLAP_WINDOW_API_WIN32;
    w.win32 = hwnd;
    return w;
}

class Win32Host final : public HostSystem {
  public:
    const char* api() const override { return CLAP_WINDOW_API_WIN32; }
    clap_window_t parent() const override { return window_of(parent_.hwnd()); }
    clap_window_t gone_parent() override {
        TestParentWindow gone(100, 100);
        gone.destroy();
        return window_of(gone.hwnd());
    }
    // The window ticks itself: nothing is asked of the host's loop.
    std::vector<std::uint32_t> timer_periods(const TestHost&) const override { return {}; }
    std::size_t watched_descriptors(const TestHost&) const override { return 0; }

    std::vector<SystemWindow> children() override {
        std::vector<SystemWindow> found;
        for (const HWND child : parent_.children()) found.push_back(reinterpret_cast<SystemWindow>(child));
        return found;
    }
    bool exists(SystemWindow window) override { return IsWindow(hwnd_of(window)); }
    std::pair<int, int> size_of(SystemWindow window) override { return client_size(hwnd_of(window)); }
    bool is_visible(SystemWindow window) override { return IsWindowVisible(hwnd_of(window)); }
    // Win32 carries out what it is asked when asked.
    bool settles(const std::function<bool()>& condition) override { return condition(); }

    bool run_until(const PluginHandle&, TestHost&, const std::function<bool()>& done) override {
        return pump_messages_until(done);
    }
    void run_for(const PluginHandle&, TestHost&, std::chrono::milliseconds span) override {
        pump_messages_for(span);
    }

    void expect_panel_shown(const PluginHandle&, TestHost&, SystemWindow window, double scale) override {
        const auto picture =
            std::find_if(PICTURE_CASES.begin(), PICTURE_CASES.end(),
                         [&](const PictureCase& p) { return p.settings.empty() && p.scale == scale; });
        ASSERT_NE(picture, PICTURE_CASES.end()) << "no picture at scale " << scale;
        expect_shows(hwnd_of(window), *picture);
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

    // Each step waits until the editor's window has taken it from the queue (and the loop has dispatched
    // it): on a busy machine wine's input comes late, and a step sent before the last arrived is lost.
    void drag(const PluginHandle&, TestHost&, SystemWindow window,
              const std::vector<PanelPoint>& path) override {
        const HWND child = hwnd_of(window);
        const TakenMessages taken(child);
        const auto move_to = [&](PanelPoint at) {
            POINT p{at.x, at.y};
            ClientToScreen(child, &p);
            SetCursorPos(p.x, p.y);
            EXPECT_TRUE(pump_messages_until([&] {
                return taken.count(WM_MOUSEMOVE, MAKELPARAM(at.x, at.y)) > 0;
            })) << "no move to "
                << at.x << ", " << at.y;
        };
        const auto button = [&](DWORD flags, UINT message) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = flags;
            SendInput(1, &input, sizeof input);
            EXPECT_TRUE(pump_messages_until([&] { return taken.count(message) > 0; })) << "no button message";
        };
        move_to(path.front());
        button(MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDOWN);
        for (std::size_t i = 1; i < path.size(); ++i) move_to(path[i]);
        button(MOUSEEVENTF_LEFTUP, WM_LBUTTONUP);
    }

  private:
    TestParentWindow parent_{1800, 1000};
};

}  // namespace

std::unique_ptr<HostSystem> make_host_system() {
    return std::make_unique<Win32Host>();
}

namespace {

// Windows's own cases, with the shared fixture's host window.
class ClapGuiWin32 : public ClapGui {
  protected:
    Win32Host& win32() { return static_cast<Win32Host&>(*system); }
    std::vector<HWND> children() {
        std::vector<HWND> found;
        for (const SystemWindow child : system->children()) found.push_back(hwnd_of(child));
        return found;
    }
};

TEST_F(ClapGuiWin32, WithoutHostTimersOrDescriptorsTheWindowDrivesItself) {
    host.offer_timer_support = false;
    host.offer_posix_fd_support = false;
    PluginHandle plugin(host);
    const auto& g = gui(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false)) << "the window drives itself";
    const clap_window_t window = system->parent();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    EXPECT_TRUE(pump_messages_until([&] { return children().size() == 1; }));
    g.destroy(plugin.get());
    EXPECT_TRUE(children().empty());
}

TEST_F(ClapGuiWin32, SettingsShowAsOrvellaRenderDrawsThem) {
    PluginHandle plugin(host);
    const PictureCase& picture = PICTURE_CASES[2];
    apply_settings(plugin, picture.settings);
    const auto& g = gui(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));
    const clap_window_t window = system->parent();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    ASSERT_TRUE(pump_messages_until([&] { return children().size() == 1; }));
    win32().expect_shows(children()[0], picture);
    g.destroy(plugin.get());
}

// With no host timer, the window's own ticks send what a full gesture queue held back, as the
// host's timer does on Linux: the last value arrives although the user has stopped.
TEST_F(ClapGuiWin32, HeldBackGesturesGoOutOnTheWindowsOwnTicks) {
    PluginHandle plugin(host);
    const auto& g = gui(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_WIN32, false));
    const clap_window_t window = system->parent();
    ASSERT_TRUE(g.set_parent(plugin.get(), &window));
    ASSERT_TRUE(pump_messages_until([&] { return children().size() == 1; }));
    const HWND child = children().at(0);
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
