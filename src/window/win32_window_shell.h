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

#include "window/window_shell_core.h"

namespace orvella {

class Win32WindowShell final : public WindowShellCore {
  public:
    // Creates and shows the window, builds its handler and starts its timer. Null on failure, with
    // the reason in `error` when given.
    static std::unique_ptr<Win32WindowShell> open(const WindowOptions& options, const HandlerFactory& build,
                                                  std::string* error = nullptr);
    // Closes the window first if it is still open.
    ~Win32WindowShell() override;

    // PlatformWindow
    int poll_fd() const override { return -1; }
    // Handles the wake-up and every message waiting for this thread's windows.
    void dispatch() override;
    void tick() override;
    void run(const std::function<void()>& after_tick = {}) override;
    void set_visible(bool visible) override;

    // The window (null once closed).
    HWND hwnd() const { return open_ ? window_ : nullptr; }

    // ShellWindow
    NativeHandle native_handle() const override;
    void set_wants_all_keys(bool wants) override { wants_all_keys_ = wants; }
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
    Win32WindowShell() = default;
    // WindowShellCore
    bool create(const WindowOptions& options, std::string& error) override;
    void show() override;
    void end_window(bool window_gone) override;

    static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT handle_key(UINT message, WPARAM wparam, LPARAM lparam);
    LRESULT pass_key_on(UINT message, WPARAM wparam, LPARAM lparam);
    void pointer_at(LPARAM lparam);
    void button(LPARAM lparam, MouseButton which, bool pressed);
    void on_timer();

    HWND window_ = nullptr;
    HWND parent_ = nullptr;  // the host's window, for an embedded one
    // run()'s own duty, while it runs with one.
    const std::function<void()>* run_duty_ = nullptr;

    bool class_registered_ = false;
    bool tracking_leave_ = false;
};

}  // namespace orvella
