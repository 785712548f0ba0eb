#pragma once
// What every window shell does the same way whatever the system: opening (size from the options,
// the handler built before the window shows), the handler's calls, which are never nested (events
// that arrive while it runs wait until it returns), the pointer position last reported, the size as
// last configured, the focus request carried out once the handler is done, the key routing switch,
// closing, and the check that one thread drives the window. A shell adds its system's calls.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include "window/platform_window.h"
#include "window/wake_signal.h"

namespace orvella {

class WindowShellCore : public PlatformWindow {
  public:
    WindowShellCore(const WindowShellCore&) = delete;
    WindowShellCore& operator=(const WindowShellCore&) = delete;

    // PlatformWindow
    bool is_open() const final { return open_; }
    void close() final;
    std::shared_ptr<WakeSignal> wake_signal() const final { return wake_; }

    // ShellWindow
    void request_focus() final { focus_requested_ = true; }
    bool wants_all_keys() const final { return wants_all_keys_; }

    // Device size of the window as last configured.
    std::uint32_t physical_width() const { return physical_width_; }
    std::uint32_t physical_height() const { return physical_height_; }

  protected:
    WindowShellCore();

    // Takes the scale and size from the options, has the system create the window, builds the
    // handler and has the system show the window. False, with the reason in `error` when given, if
    // the window could not be created.
    bool open_window(const WindowOptions& options, const HandlerFactory& build, std::string* error);
    // The system's window for the options, not yet shown; scale_ and the physical size are set.
    virtual bool create(const WindowOptions& options, std::string& error) = 0;
    // Shows the window once its handler exists.
    virtual void show() = 0;
    // The system's part of closing, after the handler has heard of it and is gone: `window_gone`
    // when the system has destroyed the window already.
    virtual void end_window(bool window_gone) = 0;

    // Closes the window if another thread asked for that through wake_signal(); true then. A plain
    // wake-up is consumed quietly.
    bool close_if_asked();
    // Gives the event to the handler, or keeps it for when the handler's current call returns.
    void deliver(const WindowEvent& event);
    // The handler's frame tick, with the same care.
    void frame_tick();
    // The pointer at (x, y) in device pixels, reported in logical units.
    void report_pointer(double x, double y, std::uint32_t modifiers);
    // The same, unless the handler has the pointer there already (presses carry no position of
    // their own for the handler).
    void report_pointer_if_moved(double x, double y, std::uint32_t modifiers);
    // A new device size from the system (a side of 0 counts as 1); reported only when it differs
    // from the last, so that a move alone is no resize.
    void report_size(std::uint32_t width, std::uint32_t height);
    // Carries out what the handler asked for while it ran: the focus request.
    void finish_requests();
    // Tells the handler (WindowClosing, at once, even from inside one of its own calls), drops it
    // with whatever it had still to hear, and ends the system's window.
    void shut_down(bool window_gone);
    // Debug builds stop a call from a thread other than the one that opened the window.
    void check_thread() const;

    std::unique_ptr<WindowHandler> handler_;
    std::shared_ptr<WakeSignal> wake_;
    bool open_ = false;
    double scale_ = 1.0;
    std::uint32_t physical_width_ = 0;
    std::uint32_t physical_height_ = 0;
    bool wants_all_keys_ = false;

  private:
    // The events that waited for the handler's last call, in their order.
    void deliver_deferred();

    std::thread::id owner_ = std::this_thread::get_id();
    double last_pointer_x_ = -1.0;
    double last_pointer_y_ = -1.0;
    bool focus_requested_ = false;
    bool in_handler_ = false;
    std::deque<WindowEvent> deferred_;
};

}  // namespace orvella
