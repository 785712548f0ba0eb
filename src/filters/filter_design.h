#pragma once
// Coefficient designs of the tone shelves and the cut sections (Audio EQ Cookbook, bilinear
// transform with the corner pre-warped), the cut filters' Butterworth schedule and their fades.
// Everything here is pure and may run on any thread.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "filters/biquad.h"
#include "settings/block_settings.h"

namespace orvella {

enum class PassKind { high_pass, low_pass };

// Second-order sections of the cut cascade for each slope index (12, 24, 36, 48, 96 dB/oct).
inline constexpr std::size_t CUT_SLOPE_COUNT = 5;
inline constexpr std::array<std::size_t, CUT_SLOPE_COUNT> CASCADE_SECTIONS{1, 2, 3, 4, 8};
inline constexpr std::size_t MAX_CASCADE_SECTIONS = 8;

// Corners are kept below 0.45 x sample rate, where the bilinear warp is still gentle.
inline constexpr double CORNER_LIMIT = 0.45;
inline constexpr double BASS_CORNER_HZ = 300.0;

// cos w0 and sin w0 of a corner; one pair serves every section designed at that corner.
struct Corner {
    double c = 1.0;
    double s = 0.0;
};

// Limits the frequency (a NaN on one side yields the other), then takes cos and sin of w0.
Corner corner(double freq_hz, double sample_rate);

Biquad design_shelf_low(double c, double s, double a, double q);
Biquad design_shelf_high(double c, double s, double a, double q);
Biquad design_pass(double c, double s, double q, PassKind kind);

// Q of pole pair k of an n-section (order 2n) Butterworth cascade.
double butterworth_q(std::size_t n, std::size_t k);

// The same values, computed once with butterworth_q: row i holds the Q values of cascade i.
const std::array<std::array<double, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT>& cascade_q_table();

// How far a cut filter is blended into the signal: 0 at its off position, 1 once fully in.
// Low cut: out at 20 Hz, fully in from 21 Hz. High cut: out at 22000 Hz, fully in from 21900 Hz.
inline double low_cut_fade(double low_cut_hz) {
    return std::min(1.0, std::max(0.0, low_cut_hz - 20.0));
}
inline double high_cut_fade(double high_cut_hz) {
    return std::min(1.0, std::max(0.0, (22000.0 - high_cut_hz) / 100.0));
}

using ToneSections = std::array<Biquad, 3>;   // tilt low shelf, tilt high shelf, bass shelf
using ToneTolerance = std::array<double, 3>;  // dB offsets per tone section

// The tilt pair shares the pivot corner; the bass shelf sits at 300 Hz (or the corner limit).
ToneSections design_tone_sections(const BlockSettings& settings, double sample_rate,
                                  const ToneTolerance& tolerance);

// The same with the two corners supplied, for callers that keep them between designs.
ToneSections design_tone_sections(const BlockSettings& settings, const Corner& pivot, const Corner& bass,
                                  const ToneTolerance& tolerance);

// The pieces design_tone_sections is made of, for callers that design only the sections whose
// inputs moved: the gain of each section in dB, and section s (0 tilt low shelf, 1 tilt high
// shelf, both at the pivot; 2 bass shelf at the bass corner) from its corner, gain and Q.
std::array<double, 3> tone_section_db(const BlockSettings& settings, const ToneTolerance& tolerance);
Biquad design_tone_section(std::size_t section, const Corner& corner, double db, double q);

}  // namespace orvella
