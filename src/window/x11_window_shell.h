#pragma once
// The window shell over X11 (xcb): a child window of a host's window, or a top-level window with a
// title; a frame tick about every 15 ms; pointer, key, focus, size, paint and close events for the
// window's handler; capture and focus state; MIT-SHM presenter surfaces. Threads as PlatformWindow.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "window/platform_window.h"
#include "window/wake_signal.h"

namespace orvella {

class X11Keyboard;
class X11Surface;

class X11WindowShell final : public PlatformWindow {
  public:
    // Connects to $DISPLAY, creates and shows the window, builds its handler. Null on failure, with
    // the reason in `error` when given.
    static std::unique_ptr<X11WindowShell> open(const WindowOptions& options, const HandlerFactory& build,
                                                std::string* error = nullptr);
    // Closes the window first if it is still open.
    ~X11WindowShell() override;
    X11WindowShell(const X11WindowShell&) = delete;
    X11WindowShell& operator=(const X11WindowShell&) = delete;

    // PlatformWindow
    int poll_fd() const override { return epoll_fd_; }
    void dispatch() override;
    void tick() override;
    void run(const std::function<void()>& after_tick = {}) override;
    bool is_open() const override { return open_; }
    void set_visible(bool visible) override;
    void close() override;
    std::shared_ptr<WakeSignal> wake_signal() const override { return wake_; }

    // The X11 window id (0 once closed), for code that speaks X11 to the same server.
    xcb_window_t x11_window() const { return open_ ? window_ : 0; }

    // Device size of the window as last configured.
    std::uint32_t physical_width() const { return physical_width_; }
    std::uint32_t physical_height() const { return physical_height_; }

    // ShellWindow
    NativeHandle native_handle() const override { return open_ ? NativeHandle{window_} : 0; }
    void request_focus() override { focus_requested_ = true; }
    void set_wants_all_keys(bool wants) override;
    bool wants_all_keys() const override { return wants_all_keys_; }
    bool has_capture() const override { return captured_; }
    bool any_button_down() const override { return buttons_down_ != 0; }
    void release_capture() override;
    KeyboardFocus keyboard_focus() override;
    void set_keyboard_focus(const KeyboardFocus& focus) override;
    bool window_exists(NativeHandle window) override;
    NativeHandle parent_of(NativeHandle window) override;
    std::unique_ptr<PresenterSurface> bind_surface() override;

  private:
    X11WindowShell();
    bool create(const WindowOptions& options, std::string& error);
    void handle(const xcb_generic_event_t& event);
    void handle_button(const xcb_button_press_event_t& event, bool pressed);
    void handle_configure(const xcb_configure_notify_event_t& event);
    void deliver(const WindowEvent& event);
    void lose_capture();
    void finish_dispatch();
    void shut_down(bool window_gone);
    std::uint32_t event_mask() const;
    xcb_atom_t intern(const char* name);
    // Debug builds stop a call from a thread other than the one that opened the window.
    void check_thread() const;

    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = 0;
    xcb_colormap_t colormap_ = 0;
    xcb_atom_t wm_protocols_ = 0;
    xcb_atom_t wm_delete_window_ = 0;
    std::uint8_t depth_ = 24;
    std::uint8_t shm_first_event_ = 0;
    bool shm_available_ = false;
    bool pixel_format_ok_ = false;
    std::unique_ptr<X11Keyboard> keyboard_;
    std::unique_ptr<WindowHandler> handler_;
    std::shared_ptr<WakeSignal> wake_;
    int epoll_fd_ = -1;
    std::vector<X11Surface*> surfaces_;
    std::thread::id owner_ = std::this_thread::get_id();

    bool open_ = false;
    double scale_ = 1.0;
    std::uint32_t physical_width_ = 0;
    std::uint32_t physical_height_ = 0;
    double last_pointer_x_ = -1.0;
    double last_pointer_y_ = -1.0;
    bool captured_ = false;
    // Bits 0..4: left, middle, right, back, forward.
    std::uint32_t buttons_down_ = 0;
    bool wants_all_keys_ = false;
    bool focus_requested_ = false;
    bool repaint_pending_ = false;
    std::chrono::steady_clock::time_point next_tick_{};
};

}  // namespace orvella
