#pragma once
// The state of one open editor window and everything the window shell drives in it: the frame
// tick and its paced redraws (held peak, smoothed spectrum, scene text, frame output), the About
// overlay switch with its focus bookkeeping, the window's own events, and the pointer and key
// gestures that become parameter changes through the GUI context.
//
// [window thread] Built, driven and dropped on the thread that drives the window. It only reads what
// it shares with the audio side; parameter changes leave through the GUI context alone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "editor/about_signal.h"
#include "editor/frame_output.h"
#include "editor/panel_hit_test.h"
#include "editor/sent_values.h"
#include "framework/gui_context.h"
#include "params/eq_params.h"
#include "plugin/plugin_shares.h"
#include "spectrum/analyser_ring.h"
#include "spectrum/spectrum_bands.h"
#include "window/shell_window.h"
#include "window/window_side.h"

namespace orvella {

using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
// Makes the frame output of a window at its device size (a RenderedFrameOutput in a real window).
using FrameOutputFactory = std::function<std::unique_ptr<FrameOutput>(
    ShellWindow& window, std::uint32_t width, std::uint32_t height)>;

std::unique_ptr<FrameOutput> make_rendered_output(ShellWindow& window, std::uint32_t width,
                                                  std::uint32_t height);

// Whether a key press closes the About overlay: Enter (the main key or the keypad's) or Escape, by
// its meaning, its physical key or the character it types.
bool closes_about_overlay(const KeyPress& press);

// What a window shares with the plug-in and its editor object.
struct EditorShares : PluginShares {
    std::shared_ptr<AboutSignal> about;
};

// A running knob drag: the mapping is absolute from its anchor, the press point, until Shift
// changes or a wheel turn over the knob moves it; then the drag is anchored afresh where the knob is.
struct DragState {
    ControlIndex knob;
    double start_y;        // panel units
    float start_position;  // 0..1
    float position;        // 0..1, as last sent (the start position before any move)
    bool fine;             // Shift held since the anchor
};

inline constexpr std::chrono::milliseconds REDRAW_INTERVAL{33};
inline constexpr std::chrono::milliseconds SILENCE_HOLD{120};
inline constexpr float PEAK_DECAY = 0.92f;
inline constexpr float BAND_RISE = 0.65f;
inline constexpr float BAND_FALL = 0.14f;
inline constexpr float SILENT_BAND_DROP_DB = 2.0f;

class EditorWindow final : public WindowHandler {
  public:
    // `make_output` makes where the frames go; `clock` is the monotonic clock that paces redraws and
    // the silence hold.
    EditorWindow(
        ShellWindow& window, EditorShares shares, std::shared_ptr<GuiContext> gui, double scale,
        const FrameOutputFactory& make_output = make_rendered_output,
        MonotonicClock clock = [] { return std::chrono::steady_clock::now(); });

    void frame_tick(ShellWindow& window) override;
    EventResult handle_event(ShellWindow& window, const WindowEvent& event) override;

    // Builds this frame's scene and shows it; the display state advances by one redraw.
    void render_frame();
    void set_about_open(ShellWindow& window, bool open);

    // Inspection.
    bool about_open() const { return about_open_; }
    const std::optional<DragState>& drag() const { return drag_; }
    float peak_hold() const { return peak_hold_; }
    const SpectrumBands& bands() const { return bands_; }
    std::pair<std::uint32_t, std::uint32_t> physical_size() const { return physical_size_; }
    std::pair<double, double> logical_size() const { return logical_size_; }
    std::pair<double, double> pointer() const { return pointer_; }

  private:
    EventResult on_pointer_move(const PointerMove& move);
    EventResult on_button_down(ShellWindow& window, const ButtonDown& press);
    EventResult on_wheel(const WheelTurn& turn);
    EventResult on_key(ShellWindow& window, const KeyPress* press);
    void press_on_panel(ShellWindow& window, std::uint32_t modifiers);
    void toggle_switch(const BoolParam& param);
    void select_slope(const SlopeButton& button);
    void set_knob_position(ControlIndex knob, float p);
    void reset_knob(ControlIndex knob);
    void send_knob_value(ControlIndex knob, float p);
    // The knob's position as last sent when the parameter has not caught up yet, else its own.
    float knob_position(ControlIndex knob);
    void end_drag();
    void release_capture_if_idle(ShellWindow& window);
    void give_focus_back(ShellWindow& window);
    void advance_bands(std::chrono::steady_clock::time_point now, double sample_rate);
    std::uint32_t param_index(const Param& param) const;
    std::uint32_t knob_param_index(ControlIndex knob) const;

    std::optional<DragState> drag_;
    bool focus_taken_ = false;
    KeyboardFocus previous_focus_;
    std::pair<std::uint32_t, std::uint32_t> physical_size_;
    std::unique_ptr<FrameOutput> output_;
    MonotonicClock clock_;
    std::chrono::steady_clock::time_point last_analysis_;
    std::chrono::steady_clock::time_point last_render_;
    EditorShares shares_;
    std::shared_ptr<GuiContext> gui_;
    SpectrumBands bands_;
    std::uint64_t last_frame_count_ = 0;
    std::pair<double, double> logical_size_{PANEL_WIDTH, PANEL_HEIGHT};
    std::pair<double, double> pointer_{0.0, 0.0};
    float peak_hold_ = 0.0f;
    bool about_open_ = false;
    SentValues sent_;
    // The scene text buffer, reused from frame to frame.
    std::string scene_text_;
};

}  // namespace orvella
