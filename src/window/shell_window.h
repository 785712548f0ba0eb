#pragma once
// What a window handler may ask of the window that drives it: focus, pointer capture, key routing,
// and a presenter surface. Each platform window implements it; tests use a fake.
// [window thread] Every call happens on the thread that drives the window.

#include <cstdint>
#include <memory>

#include "window/presenter_surface.h"
#include "window/window_events.h"

namespace orvella {

// A native window: an X11 window id or a Win32 window handle; 0 stands for none.
using NativeHandle = std::uintptr_t;

// Where the keyboard's input goes: to a window, or, where the system has such settings, nowhere or to
// whichever window the pointer is in (X11's None and PointerRoot). Kept as it is found, so that focus
// taken for a while can be given back exactly.
struct KeyboardFocus {
    enum class Kind : std::uint8_t { Window, Nowhere, FollowsPointer };
    Kind kind = Kind::Nowhere;
    NativeHandle window = 0;  // for Kind::Window

    static KeyboardFocus on(NativeHandle window) { return {Kind::Window, window}; }
    bool operator==(const KeyboardFocus&) const = default;
};

class ShellWindow {
  public:
    virtual ~ShellWindow() = default;

    // This window's own id, or 0 when it has none.
    virtual NativeHandle native_handle() const = 0;

    // Asks for keyboard focus; the shell carries it out shortly after.
    virtual void request_focus() = 0;
    // While set, the window receives every key (a host does not see them first).
    virtual void set_wants_all_keys(bool wants) = 0;
    virtual bool wants_all_keys() const = 0;

    // Pointer capture: the window holds it from a button press until the last button is released,
    // unless something else takes the pointer meanwhile.
    virtual bool has_capture() const = 0;
    // Whether any of left, middle, right, back or forward is down as far as the window knows.
    virtual bool any_button_down() const = 0;
    virtual void release_capture() = 0;

    // Keyboard focus of the display, and moving it (to a window that is 0 does nothing).
    virtual KeyboardFocus keyboard_focus() = 0;
    virtual void set_keyboard_focus(const KeyboardFocus& focus) = 0;
    // The window that holds the keyboard focus, 0 when none does; and giving it to a window.
    NativeHandle focused_window() {
        const KeyboardFocus focus = keyboard_focus();
        return focus.kind == KeyboardFocus::Kind::Window ? focus.window : 0;
    }
    void set_focus(NativeHandle window) { set_keyboard_focus(KeyboardFocus::on(window)); }
    // Whether a window with this id still exists.
    virtual bool window_exists(NativeHandle window) = 0;
    // The window's parent, or 0 when it is a top-level window (or unknown).
    virtual NativeHandle parent_of(NativeHandle window) = 0;

    // Binds a presenter surface to this window; null when that is not possible.
    virtual std::unique_ptr<PresenterSurface> bind_surface() = 0;
};

// The per-window state the shell drives: a frame tick about every 15 ms and every event.
class WindowHandler {
  public:
    virtual ~WindowHandler() = default;
    virtual void frame_tick(ShellWindow& window) = 0;
    virtual EventResult handle_event(ShellWindow& window, const WindowEvent& event) = 0;
};

}  // namespace orvella
