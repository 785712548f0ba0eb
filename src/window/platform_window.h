#pragma once
// The window the hosts drive: a child of a host's native window or a top-level window of its own,
// with a frame tick about every 15 ms. One implementation per window system, chosen by the build
// (X11 through xcb on Linux, Win32 on Windows); nothing above this folder learns which.
//
// Threads: the window and its handler live on the thread that opened it. Where the system needs the
// host's loop (WINDOW_SYSTEM.needs_host_loop: X11), hosts either drive the window from their own loop
// (watch poll_fd() where the system has one, call dispatch() when it is readable and tick() from a
// ~15 ms timer) or let it run its own loop (run()). A Win32 window drives itself once opened: its
// own timer ticks it through the thread's message loop, which a plug-in host runs anyway and run()
// runs for a standalone program. Other threads reach it only through wake_signal().

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "window/shell_window.h"
#include "window/wake_signal.h"
#include "window/window_side.h"

namespace orvella {

// Facts about the window system this build was made for.
struct WindowSystem {
    // The system's name as plug-in hosts spell it ("x11").
    const char* api;
    // Whether a window needs its host's loop for ticks and events; a window that does not drives
    // itself once opened.
    bool needs_host_loop;
};
extern const WindowSystem WINDOW_SYSTEM;

// Where a window opens.
struct WindowParent {
    enum class Kind { Embedded, TopLevel };
    Kind kind = Kind::Embedded;
    NativeHandle handle = 0;  // the host's window; 0 is a null parent: no window is opened

    static WindowParent embedded(NativeHandle window) { return {Kind::Embedded, window}; }
    static WindowParent top_level() { return {Kind::TopLevel, 0}; }
};

struct WindowOptions {
    WindowParent parent;
    std::string title;  // for a top-level window
    double logical_width = 0.0;
    double logical_height = 0.0;
    // Device pixels per logical unit, fixed for the window's life.
    double scale = 1.0;
};

// Builds the handler for a window that has just been created (and is not yet shown).
using HandlerFactory = std::function<std::unique_ptr<WindowHandler>(ShellWindow& window)>;

class PlatformWindow : public ShellWindow {
  public:
    static constexpr std::chrono::milliseconds TICK_INTERVAL{15};

    // Creates and shows the window and builds its handler. Null on failure, with the reason in
    // `error` when given. [window thread]
    static std::unique_ptr<PlatformWindow> open(const WindowOptions& options, const HandlerFactory& build,
                                                std::string* error = nullptr);

    // Host-driven use. A descriptor that becomes readable when events or wake-ups are waiting, or -1
    // where the system has none; once the window has closed it no longer becomes readable, and hosts
    // should stop watching it.
    virtual int poll_fd() const = 0;
    // Handles every waiting event and wake-up.
    virtual void dispatch() = 0;
    // Handles waiting events, then gives the handler its frame tick.
    virtual void tick() = 0;

    // Own loop: dispatches events and ticks until the window closes. `after_tick`, when given, runs
    // after every frame tick (a host's own per-tick duty) in place of the one set below.
    virtual void run(const std::function<void()>& after_tick = {}) = 0;

    // The host's own per-tick duty (a plug-in's held-back gestures, ...) for the ticks the window
    // gives itself: it runs after every frame tick of run() and, where windows drive themselves
    // (WINDOW_SYSTEM.needs_host_loop false), of the window's own timer, hidden or not. Ticks a host
    // asks for with tick() do not run it: that host does its duty itself. [window thread]
    void set_after_tick(std::function<void()> duty) { after_tick_ = std::move(duty); }

    virtual bool is_open() const = 0;
    // Shows or hides the window (a host hiding its editor).
    virtual void set_visible(bool visible) = 0;
    // Tells the handler (WindowClosing), drops it and destroys the window.
    virtual void close() = 0;
    // For other threads: wake() and request_close(); kept alive by whoever holds it. [any thread]
    virtual std::shared_ptr<WakeSignal> wake_signal() const = 0;

  protected:
    std::function<void()> after_tick_;
};

}  // namespace orvella
