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
#include <vector>

#include "window/window_shell_core.h"

namespace orvella {

class X11Keyboard;
class X11Surface;

class X11WindowShell final : public WindowShellCore {
  public:
    // Connects to $DISPLAY, creates and shows the window, builds its handler. Null on failure, with
    // the reason in `error` when given.
    static std::unique_ptr<X11WindowShell> open(const WindowOptions& options, const HandlerFactory& build,
                                                std::string* error = nullptr);
    // Closes the window first if it is still open.
    ~X11WindowShell() override;

    // PlatformWindow
    int poll_fd() const override { return epoll_fd_; }
    void dispatch() override;
    void tick() override;
    void run(const std::function<void()>& after_tick = {}) override;
    void set_visible(bool visible) override;

    // The X11 window id (0 once closed), for code that speaks X11 to the same server.
    xcb_window_t x11_window() const { return open_ ? window_ : 0; }

    // ShellWindow
    NativeHandle native_handle() const override { return open_ ? NativeHandle{window_} : 0; }
    void set_wants_all_keys(bool wants) override;
    bool has_capture() const override { return captured_; }
    bool any_button_down() const override { return buttons_down_ != 0; }
    void release_capture() override;
    KeyboardFocus keyboard_focus() override;
    void set_keyboard_focus(const KeyboardFocus& focus) override;
    bool window_exists(NativeHandle window) override;
    NativeHandle parent_of(NativeHandle window) override;
    std::unique_ptr<PresenterSurface> bind_surface() override;

  private:
    X11WindowShell() = default;
    // WindowShellCore
    bool create(const WindowOptions& options, std::string& error) override;
    void show() override;
    void end_window(bool window_gone) override;

    void handle(const xcb_generic_event_t& event);
    void handle_button(const xcb_button_press_event_t& event, bool pressed);
    void lose_capture();
    void finish_dispatch();
    std::uint32_t event_mask() const;
    xcb_atom_t intern(const char* name);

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
    int epoll_fd_ = -1;
    std::vector<X11Surface*> surfaces_;

    bool captured_ = false;
    // Bits 0..4: left, middle, right, back, forward.
    std::uint32_t buttons_down_ = 0;
    bool repaint_pending_ = false;
    std::chrono::steady_clock::time_point next_tick_{};
};

}  // namespace orvella
