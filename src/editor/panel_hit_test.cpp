/*
 * Pointer positions are matched against the panel layout by plain distance and range tests, and a
 * knob position is turned into the value its parameter expects. A NaN coordinate fails the
 * comparisons and so hits nothing.
 */
#include "editor/panel_hit_test.h"

#include <array>
#include <cmath>

namespace orvella {

std::optional<ControlIndex> knob_at(double x, double y) {
    const ControlLayout& centre = control_layout(ControlIndex::tilt);
    const double d0 = std::hypot(x - centre.cx, y - centre.cy);
    // The rings are tested from the inside out, so a distance of 50 fails the first test and falls
    // to q.
    if (d0 <= 44.0) return ControlIndex::tilt;
    if (d0 <= 65.0) return ControlIndex::q;
    if (d0 < 93.0) return ControlIndex::pivot;
    constexpr std::array<ControlIndex, 6> SMALL_KNOBS = {ControlIndex::bass,    ControlIndex::bass_q,
                                                         ControlIndex::low_cut, ControlIndex::high_cut,
                                                         ControlIndex::volume,  ControlIndex::saturation};
    for (const ControlIndex index : SMALL_KNOBS) {
        const ControlLayout& knob = control_layout(index);
        if (std::hypot(x - knob.cx, y - knob.cy) < 36.0) return index;
    }
    return std::nullopt;
}

std::optional<SlopeButton> slope_button_at(double x, double y) {
    if (!(x >= 60.0 && x < 178.0)) return std::nullopt;
    SlopeRow row;
    if (y >= 226.0 && y <= 247.0) {
        row = SlopeRow::LowCut;
    } else if (y >= 362.0 && y <= 383.0) {
        row = SlopeRow::HighCut;
    } else {
        return std::nullopt;
    }
    // Truncation gives the index: x = 177 gives 117 / 24 = 4.875, so 4. The range test on x keeps
    // the result within 0..4.
    return SlopeButton{row, static_cast<std::int32_t>((x - 60.0) / 24.0)};
}

float position_to_normalised(const EqParams& params, ControlIndex index, float p) {
    const FloatParam& param = control_param(params, index);
    if (const LogSpan* span = log_span(index)) return param.to_normalised(log_frequency(*span, p));
    return p;
}

}  // namespace orvella
