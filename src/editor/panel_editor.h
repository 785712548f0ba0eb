#pragma once
// The plug-in's editor object: made once per plug-in instance, it holds shares of the plug-in's
// state and opens the editor window when a host asks for it.
//
// Hosts:
//  - CLAP: open_window(WindowParent::x11(parent id), gui) on the main thread. Drive the window from
//    the host: register handle.shell()->poll_fd() with posix-fd support and call dispatch() when it
//    is readable, register a ~15 ms timer and call tick(). Dispose of the handle (on the main
//    thread) when the host destroys the editor.
//  - Standalone: open_window(WindowParent::top_level(), gui) on the main thread, then
//    handle.shell()->run() there until the window closes. To close it from elsewhere (a SIGTERM
//    handler included), keep handle.shell()->wake_signal() and call request_close() on it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "editor/about_signal.h"
#include "framework/gui_context.h"
#include "params/eq_params.h"
#include "plugin/shared_cells.h"
#include "spectrum/analyser_ring.h"
#include "window/shell_window.h"

namespace orvella {

class EqPlugin;
class X11WindowShell;

// Where open_window puts the window.
struct WindowParent {
    enum class Kind { X11, TopLevel };
    Kind kind = Kind::X11;
    NativeHandle x11_window = 0;  // 0 is a null parent: no window is opened

    static WindowParent x11(NativeHandle window) { return {Kind::X11, window}; }
    static WindowParent top_level() { return {Kind::TopLevel, 0}; }
};

// What open_window returns. Disposing of it closes its window, if any, and clears the editor's
// window-open and About flags. [window thread] Dispose of it on the thread that drives the window.
class EditorHandle {
  public:
    EditorHandle() = default;
    EditorHandle(std::unique_ptr<X11WindowShell> shell, std::shared_ptr<std::atomic<bool>> window_open,
                 std::shared_ptr<AboutSignal> about);
    ~EditorHandle();
    EditorHandle(EditorHandle&& other) noexcept;
    EditorHandle& operator=(EditorHandle&& other) noexcept;
    EditorHandle(const EditorHandle&) = delete;
    EditorHandle& operator=(const EditorHandle&) = delete;

    // The window's shell, for the host to drive; null when no window was opened.
    X11WindowShell* shell() const { return shell_.get(); }
    bool has_window() const { return shell_ != nullptr; }
    // Why no window was opened (empty for a null parent or when a window exists).
    const std::string& error() const { return error_; }
    void set_error(std::string error) { error_ = std::move(error); }

  private:
    void dispose();

    std::unique_ptr<X11WindowShell> shell_;
    std::shared_ptr<std::atomic<bool>> window_open_;
    std::shared_ptr<AboutSignal> about_;
    std::string error_;
};

class PanelEditor {
  public:
    static constexpr double LOGICAL_WIDTH = 800.0;
    static constexpr double LOGICAL_HEIGHT = 418.0;

    PanelEditor(std::shared_ptr<EqParams> params, std::shared_ptr<OutputPeak> peak,
                std::shared_ptr<SampleRateCell> sample_rate, std::shared_ptr<AnalyserRing> ring);

    // Opens the window "ORVELLA" at 800 x 418 times the scale, inside the parent or on its own.
    // Without a window (null parent, no display), the handle holds none and window_open stays false.
    // [main thread]
    EditorHandle open_window(WindowParent parent, std::shared_ptr<GuiContext> gui);
    // In logical units, whatever the scale.
    std::pair<double, double> logical_size() const { return {LOGICAL_WIDTH, LOGICAL_HEIGHT}; }
    // Stores the scale for the next window. False, keeping the old one, while a window is open or
    // for a factor that is not a finite positive number.
    bool set_scale(float factor);
    // For hosts that hand key presses to the editor object: Enter, Return or Escape without
    // modifiers closes an open About overlay at the next frame tick. [any thread]
    bool forward_key(std::uint16_t character, std::int16_t key_code, std::int16_t modifiers);
    // The window reads every parameter afresh at each redraw, so these need do nothing.
    void on_parameter_changed(std::uint32_t /*param_index*/, float /*normalised*/) {}
    void on_modulation_changed(std::uint32_t /*param_index*/, float /*offset*/) {}
    void on_all_parameters_changed() {}

    float scale() const { return scale_; }
    bool window_open() const { return window_open_->load(); }
    const AboutSignal& about() const { return *about_; }

  private:
    std::shared_ptr<EqParams> params_;
    std::shared_ptr<OutputPeak> peak_;
    std::shared_ptr<SampleRateCell> sample_rate_;
    std::shared_ptr<AnalyserRing> ring_;
    std::shared_ptr<std::atomic<bool>> window_open_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<AboutSignal> about_ = std::make_shared<AboutSignal>();
    float scale_ = 1.0f;
};

// The plug-in's editor factory: a new editor sharing the plug-in's parameters, peak, sample rate and ring.
std::unique_ptr<PanelEditor> make_panel_editor(const EqPlugin& plugin);

}  // namespace orvella
