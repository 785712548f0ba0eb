#pragma once
// The plug-in's editor object: made once per plug-in instance, it holds shares of the plug-in's
// state and opens the editor window when a host asks for it.
//
// Hosts:
//  - Plug-in hosts: open_window(WindowParent::embedded(host's window), gui) on the main thread. Where
//    the window system needs the host's loop, drive the window from it: watch
//    handle.shell()->poll_fd() and call dispatch() when it is readable, call tick() from a ~15 ms
//    timer. Dispose of the handle (on the main thread) when the host destroys the editor.
//  - Standalone: open_window(WindowParent::top_level(), gui) on the main thread, then
//    handle.shell()->run() there until the window closes. To close it from elsewhere (a signal
//    handler included), keep handle.shell()->wake_signal() and call request_close() on it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "editor/about_signal.h"
#include "framework/gui_context.h"
#include "panel/panel_size.h"
#include "plugin/plugin_shares.h"
#include "window/platform_window.h"
#include "window/window_events.h"

namespace orvella {

// What open_window returns. Disposing of it closes its window, if any, and clears the editor's
// window-open and About flags. [window thread] Dispose of it on the thread that drives the window.
class EditorHandle {
  public:
    EditorHandle() = default;
    EditorHandle(std::unique_ptr<PlatformWindow> shell, std::shared_ptr<std::atomic<bool>> window_open,
                 std::shared_ptr<AboutSignal> about);
    ~EditorHandle();
    EditorHandle(EditorHandle&& other) noexcept;
    EditorHandle& operator=(EditorHandle&& other) noexcept;
    EditorHandle(const EditorHandle&) = delete;
    EditorHandle& operator=(const EditorHandle&) = delete;

    // The window's shell, for the host to drive; null when no window was opened.
    PlatformWindow* shell() const { return shell_.get(); }
    bool has_window() const { return shell_ != nullptr; }
    // Why no window was opened (empty for a null parent or when a window exists).
    const std::string& error() const { return error_; }
    void set_error(std::string error) { error_ = std::move(error); }

  private:
    void dispose();

    std::unique_ptr<PlatformWindow> shell_;
    std::shared_ptr<std::atomic<bool>> window_open_;
    std::shared_ptr<AboutSignal> about_;
    std::string error_;
};

class PanelEditor {
  public:
    static constexpr double LOGICAL_WIDTH = PANEL_WIDTH;
    static constexpr double LOGICAL_HEIGHT = PANEL_HEIGHT;

    // The plug-in's editor: hosts make one per plug-in instance from the plug-in's shares.
    explicit PanelEditor(PluginShares shares);

    // Opens the window "ORVELLA" at 800 x 418 times the scale, inside the parent or on its own.
    // Without a window (null parent, no display), the handle holds none and window_open stays false.
    // [main thread]
    EditorHandle open_window(WindowParent parent, std::shared_ptr<GuiContext> gui);
    // In logical units, whatever the scale.
    std::pair<double, double> logical_size() const { return {LOGICAL_WIDTH, LOGICAL_HEIGHT}; }
    // Stores the scale for the next window. False, keeping the old one, while a window is open or
    // for a factor that is not a finite positive number.
    bool set_scale(float factor);
    // For hosts that hand key presses to the editor object, each format's view translating its own
    // key codes into the window layer's: Enter or Escape (as the window takes them), with none of
    // Shift, Control, Alt or AltGr held, closes an open About overlay at the next frame tick; true
    // when the key was taken. No host of ours calls it yet (our windows take their keys
    // themselves). [any thread]
    bool forward_key(const KeyPress& press);

    float scale() const { return scale_; }
    bool window_open() const { return window_open_->load(); }
    const AboutSignal& about() const { return *about_; }

  private:
    PluginShares shares_;
    std::shared_ptr<std::atomic<bool>> window_open_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<AboutSignal> about_ = std::make_shared<AboutSignal>();
    float scale_ = 1.0f;
};

}  // namespace orvella
