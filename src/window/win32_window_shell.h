#pragma once
// The window shell over Win32: a child window of a host's HWND, or a top-level window with a title;
// a 15 ms SetTimer tick of its own; pointer, wheel, key, focus, size, paint and close messages as
// window events for the window's handler; capture and focus through GetCapture, ReleaseCapture,
// GetKeyState, GetFocus, SetFocus, IsWindow and GetParent; GDI presenter surfaces.
//
// The window's messages arrive through the message loop of the thread that created it: a plug-in
// host's own loop, or run() for a standalone program. Threads otherwise as PlatformWindow.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "window/platform_window.h"
#include "window/wake_signal.h"

namespace orvella {

class Win32WindowShell final : public PlatformWindow {
  public:
    // Creates and shows the window, builds its handler and starts its timer. Null on failure, with
    // the reason in `error` when given.
    static std::unique_ptr<Win32WindowShell> open(const WindowOptions& options, const HandlerFactory& build,
                                                  std::string* error = nullptr);
    // Closes the window first if it is still open.
    ~Win32WindowShell() override;
    Win32WindowShell(const Win32WindowShell&) = delete;
    Win32WindowShell& operator=(const Win32WindowShell&) = delete;

    // PlatformWindow
    int poll_fd() const override { return -1; }
    // Handles the wake-up and every message waiting for this thread's windows.
    void dispatch() override;
    void tick() override;
    void run(const std::function<void()>& after_tick = {}) override;
    bool is_open() const override { return open_; }
    void set_visible(bool visible) override;
    void close() override;
    std::shared_ptr<WakeSignal> wake_signal() const override { return wake_; }

    // The window (null once closed).
    HWND hwnd() const { return open_ ? window_ : nullptr; }
    // Device size of the client area as last reported.
    std::uint32_t physical_width() const { return physical_width_; }
    std::uint32_t physical_height() const { return physical_height_; }

    // ShellWindow
    NativeHandle native_handle() const override;
    void request_focus() override { focus_requested_ = true; }
    void set_wants_all_keys(bool wants) override { wants_all_keys_ = wants; }
    bool wants_all_keys() const override { return wants_all_keys_; }
    bool has_capture() const override;
    bool any_button_down() const override;
    void release_capture() override;
    // GetFocus and SetFocus. Windows has no "nowhere" or "follows the pointer" focus of its own: no
    // focused window of this thread is a window of 0, which the editor answers with the parent.
    KeyboardFocus keyboard_focus() override;
    void set_keyboard_focus(const KeyboardFocus& focus) override;
    bool window_exists(NativeHandle window) override;
    NativeHandle parent_of(NativeHandle window) override;
    std::unique_ptr<PresenterSurface> bind_surface() override;

  private:
    Win32WindowShell();
    bool create(const WindowOptions& options, std::string& error);
    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_key(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT pass_key_on(UINT message, WPARAM wparam, LPARAM lparam);
    void pointer_at(LPARAM lparam);
    void button(LPARAM lparam, MouseButton which, bool pressed);
    void frame_tick();
    void on_timer();
    void deliver(const WindowEvent& event);
    // Carries out what the handler asked for while it ran (a focus request).
    void finish();
    void shut_down(bool window_gone);
    // Debug builds stop a call from a thread other than the one that opened the window.
    void check_thread() const;

    HWND window_ = nullptr;
    HWND parent_ = nullptr;  // the host's window, for an embedded one
    std::unique_ptr<WindowHandler> handler_;
    std::shared_ptr<WakeSignal> wake_;
    DWORD owner_thread_ = GetCurrentThreadId();
    // run()'s own duty, while it runs with one.
    const std::function<void()>* run_duty_ = nullptr;

    bool open_ = false;
    bool class_registered_ = false;
    double scale_ = 1.0;
    std::uint32_t physical_width_ = 0;
    std::uint32_t physical_height_ = 0;
    int last_pointer_x_ = -1;
    int last_pointer_y_ = -1;
    bool tracking_leave_ = false;
    bool wants_all_keys_ = false;
    bool focus_requested_ = false;
    // Events that arrive while the handler runs (a SetFocus it made sends WM_KILLFOCUS at once) wait
    // until it returns: the handler is never entered twice.
    bool delivering_ = false;
    std::vector<WindowEvent> deferred_;
};

}  // namespace orvella
