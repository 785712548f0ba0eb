#pragma once
// Where the pointer is on the panel, for the gestures: the knob rings and small knobs, the slope
// buttons, and the rectangles of the title, the switches and the About box. Panel units throughout.

#include <cstdint>
#include <optional>

#include "panel/panel_geometry.h"

namespace orvella {

// A rectangle with its edges included.
struct HitRect {
    double left;
    double right;
    double top;
    double bottom;
    bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

inline constexpr HitRect TITLE_AREA{28, 222, 20, 87};
inline constexpr HitRect BYPASS_SWITCH_AREA{552, 650, 24, 56};
inline constexpr HitRect ANALOG_SWITCH_AREA{664, 772, 24, 56};
inline constexpr HitRect ABOUT_CLOSE_BUTTON_AREA{330, 470, 260, 292};
inline constexpr HitRect ABOUT_CLOSE_MARK_AREA{582, 610, 56, 83};
inline constexpr HitRect ABOUT_DIALOG_AREA{180, 620, 48, 314};

// The knob under (x, y): the three rings of the tilt knob by distance from its centre (inner cap
// up to 44 inclusive, middle ring up to 65 inclusive, outer ring below 93), then the small knobs
// within a distance below 36, in index order.
std::optional<ControlIndex> knob_at(double x, double y);

enum class SlopeRow { LowCut, HighCut };
struct SlopeButton {
    SlopeRow row;
    std::int32_t k;  // 0..4, the slope index it selects
};
// The slope button under (x, y): rows of five 24-unit buttons from x = 60 (178 excluded).
std::optional<SlopeButton> slope_button_at(double x, double y);

// The normalised value a knob at position p (0..1) sends: for the logarithmic knobs the
// parameter's normalisation of the frequency at p, for the others p itself.
float position_to_normalised(const EqParams& params, ControlIndex index, float p);

}  // namespace orvella
