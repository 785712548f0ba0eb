#pragma once
// The header display: the live output spectrum as a filled area and the response of the current
// settings as a curve, on one logarithmic axis from 20 Hz to 20 kHz.

#include <array>
#include <string>

#include "params/eq_params.h"
#include "spectrum/spectrum_bands.h"

namespace orvella {

// Display box in panel units.
inline constexpr double DISPLAY_X = 245.0;
inline constexpr double DISPLAY_Y = 24.0;
inline constexpr double DISPLAY_W = 240.0;
inline constexpr double DISPLAY_H = 54.0;

inline constexpr int RESPONSE_POINTS = 161;

// Response of the current settings in dB at each of the curve's points, 20 * 1000^(n / 160) Hz
// limited to 0.49 * sample_rate, with the volume left out; all 0 when bypassed.
std::array<double, RESPONSE_POINTS> response_curve_db(const EqParams& params, double sample_rate);

// Appends the box, spectrum area, grid, zero line, response curve and frequency labels.
void draw_spectrum_display(std::string& out, const EqParams& params, double sample_rate,
                           const SpectrumBands& bands);

}  // namespace orvella
