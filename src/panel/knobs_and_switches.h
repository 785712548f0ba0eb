#pragma once
// The panel's operable elements as document text: header switches, the three-ring tilt knob, the
// small knobs with their captions and the two slope selectors.

#include <string>
#include <string_view>

#include "panel/panel_geometry.h"
#include "params/eq_params.h"

namespace orvella {

// One header switch: a 32-unit-high button with its top at y 24 and a centred label.
void draw_switch(std::string& out, double x, double width, std::string_view label, bool lit);
// The same button with its top at `top` (the About box's CLOSE button).
void draw_button(std::string& out, double x, double top, double width, std::string_view label, bool lit);

// The value text of a knob from its parameter's current plain value: "+0.0 dB", "900 Hz", "0.71",
// "OFF", "2.50 kHz", "35%".
std::string control_value_text(const EqParams& params, ControlIndex index);
void append_control_value_text(std::string& out, const EqParams& params, ControlIndex index);

// The large knob at (350, 238): pivot on the outer ring, Q on the middle ring, tilt on the
// knurled inner cap, with its value texts and captions.
void draw_tilt_knob(std::string& out, const EqParams& params);

// A small knob from the layout table with its caption above and its value below, followed by
// `second_caption` (or, for the two cut knobs, their slope selector).
void draw_small_knob(std::string& out, const EqParams& params, ControlIndex index, std::string_view caption,
                     std::string_view second_caption);

}  // namespace orvella
