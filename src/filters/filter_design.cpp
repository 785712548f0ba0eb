/*
 * Computes biquad coefficients for the tone shelves and the cut sections. A frequency first
 * becomes the cos and sin of its corner, a dB value becomes the shelf amplitude, and the design
 * formulas combine these with a Q before dividing by a0. The tone functions split the settings
 * into three gains and pick a corner and shelf type for each; the Q table supplies the cut
 * cascades. The only shared state is that table, which is constant once filled.
 */
#include "filters/filter_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/maths.h"

namespace orvella {

namespace {

// The arguments start with a0, but the result follows Biquad's field order a1, a2, b0, b1, b2. a0
// must not be zero.
Biquad normalised(double a0, double a1, double a2, double b0, double b1, double b2) {
    return Biquad{a1 / a0, a2 / a0, b0 / a0, b1 / a0, b2 / a0};
}

// Dividing by 40 instead of 20 gives the square root of the linear gain, because the shelf
// formulas reach a * a at their full end. For 12 dB, a is about 1.995 and a * a about 3.98.
double shelf_gain(double db) {
    return std::pow(10.0, db / 40.0);
}

}  // namespace

Corner corner(double freq_hz, double sample_rate) {
    // At 48000 Hz the limit is 21600 Hz, so a 22000 Hz corner is designed at 21600.
    const double f0 = std::fmin(freq_hz, CORNER_LIMIT * sample_rate);
    const double w0 = TWO_PI * f0 / sample_rate;
    return Corner{std::cos(w0), std::sin(w0)};
}

// The gain is a * a at 0 Hz and 1 at half the sample rate. With a = 1 the numerator equals the
// denominator and the section passes its input unchanged. q must not be zero.
Biquad design_shelf_low(double c, double s, double a, double q) {
    const double root = std::sqrt(a);
    const double k = root * s / q;  // 2 sqrt(A) alpha with alpha = s / 2Q
    const double b0 = a * ((a + 1.0) - (a - 1.0) * c + k);
    const double b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c);
    const double b2 = a * ((a + 1.0) - (a - 1.0) * c - k);
    const double a0 = (a + 1.0) + (a - 1.0) * c + k;
    const double a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c);
    const double a2 = (a + 1.0) + (a - 1.0) * c - k;
    return normalised(a0, a1, a2, b0, b1, b2);
}

// This is the low shelf mirrored in frequency: the sign of c is flipped and b1 and a1 are negated,
// so the full gain lies at half the sample rate and 0 Hz stays at 1.
Biquad design_shelf_high(double c, double s, double a, double q) {
    const double root = std::sqrt(a);
    const double k = root * s / q;
    const double b0 = a * ((a + 1.0) + (a - 1.0) * c + k);
    const double b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c);
    const double b2 = a * ((a + 1.0) + (a - 1.0) * c - k);
    const double a0 = (a + 1.0) - (a - 1.0) * c + k;
    const double a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c);
    const double a2 = (a + 1.0) - (a - 1.0) * c - k;
    return normalised(a0, a1, a2, b0, b1, b2);
}

Biquad design_pass(double c, double s, double q, PassKind kind) {
    const double alpha = s / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * c;
    const double a2 = 1.0 - alpha;
    if (kind == PassKind::low_pass) {
        const double b0 = (1.0 - c) / 2.0;
        return normalised(a0, a1, a2, b0, 1.0 - c, b0);
    }
    const double b0 = (1.0 + c) / 2.0;
    return normalised(a0, a1, a2, b0, -(1.0 + c), b0);
}

// k must stay below n, which keeps theta under a quarter turn and the cosine positive. One section
// gives 0.707; two give 0.541 and 1.307, so Q rises with k.
double butterworth_q(std::size_t n, std::size_t k) {
    const double theta = static_cast<double>(2 * k + 1) * std::numbers::pi / static_cast<double>(4 * n);
    return 1.0 / (2.0 * std::cos(theta));
}

namespace {

// Entries past a row's section count stay zero and must not be passed to design_pass, which
// divides by Q.
std::array<std::array<double, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT> make_q_table() {
    std::array<std::array<double, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT> table{};
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k)
            table[i][k] = butterworth_q(CASCADE_SECTIONS[i], k);
    return table;
}

// Filled before main, so the audio thread never meets a guarded local static.
const std::array<std::array<double, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT> Q_TABLE = make_q_table();

}  // namespace

const std::array<std::array<double, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT>& cascade_q_table() {
    return Q_TABLE;
}

ToneSections design_tone_sections(const BlockSettings& settings, double sample_rate,
                                  const ToneTolerance& tolerance) {
    return design_tone_sections(settings, corner(settings.pivot_hz, sample_rate),
                                corner(BASS_CORNER_HZ, sample_rate), tolerance);
}

ToneSections design_tone_sections(const BlockSettings& settings, const Corner& pivot, const Corner& bass,
                                  const ToneTolerance& tolerance) {
    const std::array<double, 3> db = tone_section_db(settings, tolerance);
    return ToneSections{
        design_tone_section(0, pivot, db[0], settings.tilt_q),
        design_tone_section(1, pivot, db[1], settings.tilt_q),
        design_tone_section(2, bass, db[2], settings.bass_q),
    };
}

// Tilt lowers the low shelf by as much as it raises the high one. With tilt 3, amount 0.5 and
// tolerances of 0.2, the pair gets -2.9 and 3.1 dB.
std::array<double, 3> tone_section_db(const BlockSettings& settings, const ToneTolerance& tolerance) {
    const double g = settings.analog_amount;
    return {g * tolerance[0] - settings.tilt_db, settings.tilt_db + g * tolerance[1],
            settings.bass_db + g * tolerance[2]};
}

Biquad design_tone_section(std::size_t section, const Corner& corner, double db, double q) {
    return section == 1 ? design_shelf_high(corner.c, corner.s, shelf_gain(db), q)
                        : design_shelf_low(corner.c, corner.s, shelf_gain(db), q);
}

}  // namespace orvella
