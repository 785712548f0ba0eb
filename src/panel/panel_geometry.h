#pragma once
// The panel's coordinate space and its nine knob controls: layout table, knob position law and
// knob angle. Shared by the drawing and by the editor's pointer gestures.
//
// Panel units: a PANEL_WIDTH x PANEL_HEIGHT canvas (panel_size.h), origin top left, x to the right, y
// downwards.

#include <array>
#include <cstddef>
#include <cstdint>

#include "panel/panel_size.h"
#include "params/eq_params.h"

namespace orvella {

// The nine knob controls, in the order hit testing and gestures number them.
enum class ControlIndex : std::uint8_t {
    tilt,
    pivot,
    bass,
    bass_q,
    low_cut,
    high_cut,
    volume,
    saturation,
    q
};
inline constexpr std::size_t CONTROL_COUNT = 9;

struct ControlLayout {
    ControlIndex index;
    double cx;
    double cy;
    double radius;  // nominal size; the three rings of the tilt knob are drawn with radii of their own
};

inline constexpr std::array<ControlLayout, CONTROL_COUNT> CONTROL_LAYOUT = {{
    {ControlIndex::tilt, 350, 238, 42},
    {ControlIndex::pivot, 350, 238, 83},
    {ControlIndex::bass, 555, 175, 26},
    {ControlIndex::bass_q, 688, 175, 26},
    {ControlIndex::low_cut, 119, 175, 26},
    {ControlIndex::high_cut, 119, 305, 26},
    {ControlIndex::volume, 688, 305, 26},
    {ControlIndex::saturation, 555, 305, 26},
    {ControlIndex::q, 350, 238, 63},
}};

// Stops the program for an index outside 0..8: callers only pass indices from the table.
const ControlLayout& control_layout(ControlIndex index);

// The float parameter a control turns.
const FloatParam& control_param(const EqParams& params, ControlIndex index);
FloatParam& control_param(EqParams& params, ControlIndex index);

// Frequency span of a control that moves on a logarithmic scale (pivot, low cut, high cut).
struct LogSpan {
    float lo;
    float hi;
};
// The span of a logarithmic control, or nullptr for a control that follows its normalised value.
const LogSpan* log_span(ControlIndex index);

// Position in [0, 1] of a logarithmic control at plain frequency `hz`, in 32-bit float.
float log_position(const LogSpan& span, float hz);
// The inverse: the frequency of position `pos` (clamped to [0, 1]); 0 gives lo and 1 hi exactly.
float log_frequency(const LogSpan& span, float pos);

// Knob position in [0, 1] of the control's unmodulated value.
float control_position(const EqParams& params, ControlIndex index);
// Knob position the control would have at its parameter's default value.
float default_position(const EqParams& params, ControlIndex index);

// Direction on screen of knob position p: 0 is down-left, 0.5 straight up, 1 down-right.
inline constexpr double DEGREE = 0.017453292519943295;
inline double knob_angle(double p) {
    return (p * 270.0 - 225.0) * DEGREE;
}

}  // namespace orvella
