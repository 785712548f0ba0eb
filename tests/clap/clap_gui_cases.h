#pragma once
// The cases of the editor embedded as a host embeds it that every system shares (clap_gui_cases.cpp),
// and what each system's suite gives them: its window API, a host window of its own to be the parent,
// its main loop, the real pointer, and its view of the editor's window. Each system's suite compiles
// the cases and defines make_host_system() (tests/linux, tests/windows).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "clap/clap_test_host.h"

namespace orvella::test {

// A window of the system, as the host sees it (an X11 id, an HWND).
using SystemWindow = std::uintptr_t;

// A point in the editor's window, in panel units at scale 1.
struct PanelPoint {
    int x, y;
};

class HostSystem {
  public:
    virtual ~HostSystem() = default;

    // The window API the editor embeds through.
    virtual const char* api() const = 0;
    // The host's own window, large enough for the editor at scale 2.
    virtual clap_window_t parent() const = 0;
    // A window the host had and has destroyed.
    virtual clap_window_t gone_parent() = 0;
    // What the open editor asks of the host's main loop: the periods of its timers and the number of
    // descriptors it watches.
    virtual std::vector<std::uint32_t> timer_periods(const TestHost& host) const = 0;
    virtual std::size_t watched_descriptors(const TestHost& host) const = 0;

    // The windows right below the host's window.
    virtual std::vector<SystemWindow> children() = 0;
    virtual bool exists(SystemWindow window) = 0;
    virtual std::pair<int, int> size_of(SystemWindow window) = 0;
    virtual bool is_visible(SystemWindow window) = 0;
    // Whether `condition` holds once the system has carried out what was asked of it: at once where
    // requests take effect when made, or within a while where a server applies them on its own time.
    virtual bool settles(const std::function<bool()>& condition) = 0;

    // Runs the host's main loop for the plug-in until `done` holds or a few seconds pass.
    virtual bool run_until(const PluginHandle& plugin, TestHost& host, const std::function<bool()>& done) = 0;
    virtual void run_for(const PluginHandle& plugin, TestHost& host, std::chrono::milliseconds span) = 0;

    // Expects the window to show the panel of default settings at `scale` once it has painted (the loop
    // runs meanwhile).
    virtual void expect_panel_shown(const PluginHandle& plugin, TestHost& host, SystemWindow window,
                                    double scale) = 0;
    // Drags with the real pointer: the button goes down at the first point, the pointer moves through
    // the others and the button comes up at the last; returns once the editor has had every step (the
    // loop runs meanwhile), so that none is lost or left unread on a busy machine.
    virtual void drag(const PluginHandle& plugin, TestHost& host, SystemWindow window,
                      const std::vector<PanelPoint>& path) = 0;
};

// This system's host, made anew for each case (its window, and any server it needs).
std::unique_ptr<HostSystem> make_host_system();

class ClapGui : public ::testing::Test {
  protected:
    const clap_plugin_gui_t& gui(const PluginHandle& plugin);
    // The tilt knob dragged up by 40 units through the host's window with real pointer input: one
    // gesture reaches `with` (a host offering what the case needs), and the parameter follows.
    void expect_drag_becomes_one_gesture(TestHost& with);

    std::unique_ptr<HostSystem> system = make_host_system();
    TestHost host;
};

}  // namespace orvella::test
