// The input half of EditorWindow: pointer and key events become parameter gestures (begin, set
// normalised, end) and About overlay switches.

#include <algorithm>

#include "editor/editor_window.h"

namespace orvella {

namespace {

constexpr float DRAG_STEP = 0.005f;        // position per panel unit: a full sweep is 200 units
constexpr float FINE_DRAG_STEP = 0.0005f;  // with Shift: 2000 units
constexpr float WHEEL_STEP = 0.02f;        // position per wheel line
constexpr float FINE_WHEEL_STEP = 0.002f;
constexpr float PIXELS_PER_LINE = 40.0f;

bool shift_held(std::uint32_t modifiers) {
    return (modifiers & modifier::SHIFT) != 0;
}
bool reset_held(std::uint32_t modifiers) {
    return (modifiers & (modifier::CONTROL | modifier::ALT)) != 0;
}

// Clamps into 0..1; a NaN position goes to 0 rather than out to the host.
float unit_clamp(float p) {
    return std::min(1.0f, std::max(0.0f, p));
}

}  // namespace

bool closes_about_overlay(const KeyPress& press) {
    if (press.key.kind == LogicalKey::Kind::Named &&
        (press.key.value == "Enter" || press.key.value == "Escape"))
        return true;
    if (press.code == "Enter" || press.code == "NumpadEnter" || press.code == "Escape") return true;
    if (press.key.kind == LogicalKey::Kind::Text && press.key.value.size() == 1) {
        const char c = press.key.value[0];
        return c == '\n' || c == '\r' || c == '\x1b';
    }
    return false;
}

std::uint32_t EditorWindow::param_index(const Param& param) const {
    return static_cast<std::uint32_t>(shares_.params->index_of(param.id()));
}

std::uint32_t EditorWindow::knob_param_index(ControlIndex knob) const {
    return param_index(control_param(*shares_.params, knob));
}

EventResult EditorWindow::on_pointer_move(const PointerMove& move) {
    const double previous_y = pointer_.second;
    pointer_ = {move.x * PANEL_WIDTH / logical_size_.first, move.y * PANEL_HEIGHT / logical_size_.second};
    if (drag_) {
        const bool fine = shift_held(move.modifiers);
        if (fine != drag_->fine) {
            // Shift went down or up since the last move: measuring the whole way from the press at
            // the new pace would make the knob jump, so it carries on from where it is instead.
            drag_->start_y = previous_y;
            drag_->start_position = drag_->position;
            drag_->fine = fine;
        }
        const float step = fine ? FINE_DRAG_STEP : DRAG_STEP;
        const auto travel = static_cast<float>((drag_->start_y - pointer_.second) * step);
        drag_->position = unit_clamp(drag_->start_position + travel);
        send_knob_value(drag_->knob, drag_->position);
    }
    return EventResult::Handled;
}

EventResult EditorWindow::on_button_down(ShellWindow& window, const ButtonDown& press) {
    // Other buttons do nothing, and leave a running drag alone.
    if (press.button != MouseButton::Left) return EventResult::NotHandled;
    end_drag();
    const auto [x, y] = pointer_;
    if (about_open_) {
        const bool on_close = ABOUT_CLOSE_BUTTON_AREA.contains(x, y) || ABOUT_CLOSE_MARK_AREA.contains(x, y);
        if (on_close || !ABOUT_DIALOG_AREA.contains(x, y)) set_about_open(window, false);
    } else {
        press_on_panel(window, press.modifiers);
    }
    return EventResult::Handled;
}

void EditorWindow::press_on_panel(ShellWindow& window, std::uint32_t modifiers) {
    const auto [x, y] = pointer_;
    EqParams& params = *shares_.params;
    if (TITLE_AREA.contains(x, y)) {
        set_about_open(window, true);
    } else if (BYPASS_SWITCH_AREA.contains(x, y)) {
        toggle_switch(params.bypass);
    } else if (ANALOG_SWITCH_AREA.contains(x, y)) {
        toggle_switch(params.analog);
    } else if (const auto slope = slope_button_at(x, y)) {
        select_slope(*slope);
    } else if (const auto knob = knob_at(x, y)) {
        if (reset_held(modifiers)) {
            reset_knob(*knob);
        } else {
            // No value at the press: the knob moves only when the pointer does.
            gui_->begin_set_parameter(knob_param_index(*knob));
            const float position = knob_position(*knob);
            drag_ = DragState{*knob, y, position, position, shift_held(modifiers)};
        }
    }
}

void EditorWindow::toggle_switch(const BoolParam& param) {
    const std::uint32_t index = param_index(param);
    const bool on = sent_.position(param, index).value_or(param.get() ? 1.0f : 0.0f) > 0.5f;
    const float next = on ? 0.0f : 1.0f;
    gui_->begin_set_parameter(index);
    gui_->set_parameter_normalised(index, next);
    gui_->end_set_parameter(index);
    sent_.record(param, index, next);
}

void EditorWindow::select_slope(const SlopeButton& button) {
    const IntParam& param =
        button.row == SlopeRow::LowCut ? shares_.params->low_slope : shares_.params->high_slope;
    const std::uint32_t index = param_index(param);
    gui_->begin_set_parameter(index);
    gui_->set_parameter_normalised(index, param.to_normalised(static_cast<float>(button.k)));
    gui_->end_set_parameter(index);
}

EventResult EditorWindow::on_wheel(const WheelTurn& turn) {
    if (about_open_) return EventResult::Handled;
    const auto knob = knob_at(pointer_.first, pointer_.second);
    if (!knob) return EventResult::Handled;
    const float lines = turn.unit == WheelTurn::Unit::Pixels ? turn.y / PIXELS_PER_LINE : turn.y;
    // A sideways turn moves no knob; an empty gesture would leave an empty undo step in hosts.
    if (lines == 0.0f) return EventResult::Handled;
    const float step = shift_held(turn.modifiers) ? FINE_WHEEL_STEP : WHEEL_STEP;
    if (drag_ && drag_->knob == *knob) {
        // The knob's gesture is open already: the turn joins it, and the drag carries on from the
        // turned value rather than undoing it at the next move.
        drag_->position = unit_clamp(drag_->position + lines * step);
        drag_->start_position = drag_->position;
        drag_->start_y = pointer_.second;
        send_knob_value(drag_->knob, drag_->position);
        return EventResult::Handled;
    }
    set_knob_position(*knob, knob_position(*knob) + lines * step);
    return EventResult::Handled;
}

EventResult EditorWindow::on_key(ShellWindow& window, const KeyPress* press) {
    // With the overlay closed, keys stay with the host and the system.
    if (!about_open_) return EventResult::NotHandled;
    if (press != nullptr && closes_about_overlay(*press)) set_about_open(window, false);
    return EventResult::Handled;
}

void EditorWindow::set_knob_position(ControlIndex knob, float p) {
    const std::uint32_t index = knob_param_index(knob);
    gui_->begin_set_parameter(index);
    send_knob_value(knob, p);
    gui_->end_set_parameter(index);
}

void EditorWindow::reset_knob(ControlIndex knob) {
    // The parameter's own default, not the default's knob position mapped back: through a log-scaled
    // knob that round trip misses it (Pivot would read back 899.99976 Hz, not 900 Hz).
    const FloatParam& param = control_param(*shares_.params, knob);
    const std::uint32_t index = param_index(param);
    gui_->begin_set_parameter(index);
    gui_->set_parameter_normalised(index, param.exact_normalised(param.default_plain()));
    gui_->end_set_parameter(index);
    sent_.record(param, index, default_position(*shares_.params, knob));
}

void EditorWindow::send_knob_value(ControlIndex knob, float p) {
    const float position = unit_clamp(p);
    const std::uint32_t index = knob_param_index(knob);
    gui_->set_parameter_normalised(index, position_to_normalised(*shares_.params, knob, position));
    sent_.record(control_param(*shares_.params, knob), index, position);
}

float EditorWindow::knob_position(ControlIndex knob) {
    const std::uint32_t index = knob_param_index(knob);
    return sent_.position(control_param(*shares_.params, knob), index)
        .value_or(control_position(*shares_.params, knob));
}

void EditorWindow::end_drag() {
    if (!drag_) return;
    const ControlIndex knob = drag_->knob;
    drag_.reset();  // first, so that nothing can end it twice
    gui_->end_set_parameter(knob_param_index(knob));
}

void EditorWindow::release_capture_if_idle(ShellWindow& window) {
    if (window.native_handle() != 0 && !window.any_button_down() && window.has_capture())
        window.release_capture();
}

}  // namespace orvella
