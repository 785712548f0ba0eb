#pragma once
// Band levels of the spectrum display: 96 bands, 32 per decade from 20 Hz to 20 kHz.

#include <array>
#include <cstddef>

namespace orvella {

inline constexpr std::size_t SPECTRUM_BAND_COUNT = 96;
// Floor of the display range; also stands for "nothing to show" (no data, band above Nyquist).
inline constexpr float SPECTRUM_FLOOR_DB = -100.0f;

// dB per band, each in [SPECTRUM_FLOOR_DB, 0]. 0 dB is a full-scale sine in both channels at
// the centre of an analysis bin.
using SpectrumBands = std::array<float, SPECTRUM_BAND_COUNT>;

// Lower edge of band j in Hz: 20 * 1000^(j / 96); band j ends where band j + 1 begins.
double band_low_hz(std::size_t band);

}  // namespace orvella
