#include "editor/editor_window.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "panel/panel_scene.h"
#include "spectrum/analyse_spectrum.h"

namespace orvella {

std::unique_ptr<FrameOutput> make_rendered_output(ShellWindow& window, std::uint32_t width,
                                                  std::uint32_t height) {
    return std::make_unique<RenderedFrameOutput>(window, width, height);
}

EditorWindow::EditorWindow(ShellWindow& window, EditorShares shares, std::shared_ptr<GuiContext> gui,
                           double scale, const FrameOutputFactory& make_output, MonotonicClock clock)
    // The size its window was opened at, by the same rule.
    : physical_size_(window_side(PANEL_WIDTH, scale), window_side(PANEL_HEIGHT, scale)),
      output_(make_output(window, physical_size_.first, physical_size_.second)),
      clock_(std::move(clock)),
      shares_(std::move(shares)),
      gui_(std::move(gui)) {
    const auto now = clock_();
    last_analysis_ = now;
    // A second in the past, so that the first tick draws at once.
    last_render_ = now - std::chrono::seconds(1);
    bands_.fill(SPECTRUM_FLOOR_DB);
}

void EditorWindow::frame_tick(ShellWindow& window) {
    // The exchange consumes the request, so one request closes the overlay once. While the overlay
    // is closed the flag is not read here, and set_about_open clears it.
    if (about_open_ && shares_.about->close_requested.exchange(false)) set_about_open(window, false);
    window.set_wants_all_keys(about_open_);
    // Looked at every tick, so that a host's change is noticed even when no gesture uses the entry.
    sent_.expire(*shares_.params);
    // The drag's button went up where we could not see it (another client took the pointer).
    if (drag_ && window.native_handle() != 0 && !window.has_capture()) end_drag();
    const auto now = clock_();
    // `now` is taken before drawing, so the time spent drawing counts towards the next interval. A
    // gap of exactly 33 ms does not redraw yet.
    if (now - last_render_ > REDRAW_INTERVAL) {
        render_frame();
        last_render_ = now;
    }
}

void EditorWindow::render_frame() {
    // The hold decays once per call, whoever asked for the frame: with a silent input, 1.0 becomes
    // 0.92 and then 0.8464.
    const float held = peak_hold_ * PEAK_DECAY;
    // fmax ignores a NaN operand: a NaN peak leaves the hold decaying, a NaN hold takes the peak.
    peak_hold_ = std::fmax(shares_.peak->load(), held);

    // Loaded once, so that the analysis and the scene of one frame use the same rate.
    const double sample_rate = shares_.sample_rate->load();
    advance_bands(clock_(), sample_rate);

    build_frame_svg(scene_text_, *shares_.params, peak_hold_, sample_rate, bands_, about_open_);
    output_->show(scene_text_, physical_size_.first, physical_size_.second);
}

void EditorWindow::advance_bands(std::chrono::steady_clock::time_point now, double sample_rate) {
    // Read before the analysis: audio written while it runs makes the count differ at the next
    // redraw, so it is not missed.
    const std::uint64_t count = shares_.ring->write_count();
    if (count == last_frame_count_) {
        // No new audio: hold the picture a moment, then let it sink at every redraw.
        if (now - last_analysis_ > SILENCE_HOLD)
            for (float& band : bands_) band = std::max(band - SILENT_BAND_DROP_DB, SPECTRUM_FLOOR_DB);
        return;
    }
    const SpectrumBands fresh = analyse_spectrum(*shares_.ring, sample_rate);
    for (std::size_t j = 0; j < bands_.size(); ++j) {
        // Bands rise fast and fall slowly. From -40 dB towards a fresh -20 the step is 0.65 * 20,
        // giving -27; from -20 towards a fresh -40 it is 0.14 * 20, giving -22.8.
        const float coefficient = bands_[j] < fresh[j] ? BAND_RISE : BAND_FALL;
        bands_[j] = bands_[j] + (fresh[j] - bands_[j]) * coefficient;
    }
    last_frame_count_ = count;
    last_analysis_ = now;
}

void EditorWindow::set_about_open(ShellWindow& window, bool open) {
    end_drag();
    about_open_ = open;
    // Cleared on opening too, so that a request left from earlier cannot close the new overlay at
    // the next tick.
    shares_.about->close_requested.store(false);
    shares_.about->overlay_open.store(open);
    window.set_wants_all_keys(open);
    if (open) {
        const NativeHandle own = window.native_handle();
        if (own != 0) {
            // Must be asked before request_focus, or the answer could be this window itself. If
            // the window already had the focus, nothing counts as taken and closing leaves the
            // focus alone.
            const KeyboardFocus focused = window.keyboard_focus();
            window.request_focus();
            focus_taken_ = focused != KeyboardFocus::on(own);
            previous_focus_ = focused;
        } else {
            focus_taken_ = false;
        }
    } else {
        give_focus_back(window);
    }
    render_frame();
}

void EditorWindow::give_focus_back(ShellWindow& window) {
    const bool taken = focus_taken_;
    // Cleared before any early return, so the focus is handed back at most once per taking, even
    // if the window closes right after the overlay did.
    focus_taken_ = false;
    const NativeHandle own = window.native_handle();
    // Only when the focus is still ours: if the user moved it meanwhile, it stays where it went.
    if (!taken || own == 0 || window.focused_window() != own) return;
    if (previous_focus_.kind != KeyboardFocus::Kind::Window) {
        // Keys went nowhere, or followed the pointer (a desktop without a window manager): so again.
        window.set_keyboard_focus(previous_focus_);
    } else if (previous_focus_.window != 0 && window.window_exists(previous_focus_.window)) {
        window.set_focus(previous_focus_.window);
    } else {
        window.set_focus(window.parent_of(own));
    }
}

EventResult EditorWindow::handle_event(ShellWindow& window, const WindowEvent& event) {
    return std::visit(
        [&](const auto& e) -> EventResult {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, WindowResize>) {
                // Sides are kept at 1 or more, so a window reported with zero size never leaves a
                // zero in the stored sizes.
                physical_size_ = {std::max<std::uint32_t>(1, e.physical_width),
                                  std::max<std::uint32_t>(1, e.physical_height)};
                logical_size_ = {std::max(1.0, e.logical_width), std::max(1.0, e.logical_height)};
                output_->resize(physical_size_.first, physical_size_.second);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, FocusGain>) {
                return EventResult::NotHandled;
            } else if constexpr (std::is_same_v<E, FocusLoss>) {
                end_drag();
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, WindowClosing>) {
                end_drag();
                // The overlay state is reset by hand here, because set_about_open would also draw
                // a frame into the closing window.
                about_open_ = false;
                shares_.about->overlay_open.store(false);
                shares_.about->close_requested.store(false);
                window.set_wants_all_keys(false);
                give_focus_back(window);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, RepaintRequest>) {
                render_frame();
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, PointerMove>) {
                return on_pointer_move(e);
            } else if constexpr (std::is_same_v<E, ButtonDown>) {
                return on_button_down(window, e);
            } else if constexpr (std::is_same_v<E, ButtonUp>) {
                end_drag();
                release_capture_if_idle(window);
                return EventResult::Handled;
            } else if constexpr (std::is_same_v<E, WheelTurn>) {
                return on_wheel(e);
            } else if constexpr (std::is_same_v<E, KeyPress>) {
                return on_key(window, &e);
            } else if constexpr (std::is_same_v<E, KeyRelease>) {
                return on_key(window, nullptr);
            } else {
                return EventResult::NotHandled;  // enter, leave
            }
        },
        event);
}

}  // namespace orvella
