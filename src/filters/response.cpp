/*
 * Evaluates the equaliser's frequency response from its filter coefficients, without processing
 * audio. Sections are designed first, then a Rotation made once per frequency is shared by all of
 * them; their complex responses give the tone and cut magnitudes, which are multiplied and
 * converted to dB. The one-shot functions design their sections anew on each call, while
 * ResponseEvaluator keeps them for many frequencies.
 */
#include "filters/response.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "framework/maths.h"

namespace orvella {

namespace {

// cos and sin of w and 2w, evaluated once per frequency for every section.
struct Rotation {
    double cos_w, cos_2w, sin_w, sin_2w;
    explicit Rotation(double w)
        : cos_w(std::cos(w)), cos_2w(std::cos(2.0 * w)), sin_w(std::sin(w)), sin_2w(std::sin(2.0 * w)) {}
};

// Evaluates the transfer function with one sample of delay equal to cos w - j sin w, which is why
// both imaginary parts are negated. The 1.0 in the denominator is the a0 that Biquad leaves out.
Complex response_at(const Biquad& q, const Rotation& r) {
    const Complex num{q.b0 + q.b1 * r.cos_w + q.b2 * r.cos_2w, -(q.b1 * r.sin_w + q.b2 * r.sin_2w)};
    const Complex den{1.0 + q.a1 * r.cos_w + q.a2 * r.cos_2w, -(q.a1 * r.sin_w + q.a2 * r.sin_2w)};
    return num / den;
}

}  // namespace

std::complex<double> section_response(const Biquad& section, double w) {
    const Complex h = response_at(section, Rotation(w));
    return {h.re, h.im};
}

namespace {

ResponseEvaluator::Cut design_cut(double sample_rate, double cutoff_hz, PassKind kind,
                                  std::int64_t slope_index, double fade) {
    ResponseEvaluator::Cut cut;
    cut.fade = fade;
    // A cut that is out returns with no sections before its slope is checked, so a bad index stops
    // the program only when the filter is in use.
    if (fade == 0.0) return cut;
    // The slope parameters offer five choices; any other index is a programming error, and
    // reading past the schedule would be worse than stopping.
    if (slope_index < 0 || slope_index >= static_cast<std::int64_t>(CUT_SLOPE_COUNT)) std::abort();
    cut.count = CASCADE_SECTIONS[static_cast<std::size_t>(slope_index)];
    const Corner c = corner(cutoff_hz, sample_rate);
    for (std::size_t k = 0; k < cut.count; ++k)
        cut.sections[k] = design_pass(c.c, c.s, butterworth_q(cut.count, k), kind);
    return cut;
}

double cut_magnitude_at(const ResponseEvaluator::Cut& cut, const Rotation& r) {
    if (cut.fade == 0.0) return 1.0;
    Complex h{1.0, 0.0};
    for (std::size_t k = 0; k < cut.count; ++k) h = h * response_at(cut.sections[k], r);
    // The blend is 1 + fade * (h - 1) on the complex value, so phase counts. For h = -j at fade
    // 0.5 it gives 0.5 - 0.5j, magnitude 0.707, whereas blending magnitudes would give 1.
    const double re = (h.re - 1.0) * cut.fade + 1.0;
    const double im = h.im * cut.fade;
    return std::sqrt(re * re + im * im);
}

}  // namespace

double cut_magnitude(double sample_rate, double cutoff_hz, double freq_hz, PassKind kind,
                     std::int64_t slope_index, double fade) {
    return cut_magnitude_at(design_cut(sample_rate, cutoff_hz, kind, slope_index, fade),
                            Rotation(TWO_PI * freq_hz / sample_rate));
}

// The zero tolerances cancel the analog amount, keeping analog colour out of the curve. Everything
// needed is computed here, so later changes to the settings require a new evaluator.
ResponseEvaluator::ResponseEvaluator(const BlockSettings& settings, double sample_rate)
    : sample_rate_(sample_rate),
      volume_db_(settings.volume_db),
      tone_(design_tone_sections(settings, sample_rate, ToneTolerance{})),
      low_cut_(design_cut(sample_rate, settings.low_cut_hz, PassKind::HighPass, settings.low_slope,
                          low_cut_fade(settings.low_cut_hz))),
      high_cut_(design_cut(sample_rate, settings.high_cut_hz, PassKind::LowPass, settings.high_slope,
                           high_cut_fade(settings.high_cut_hz))) {}

double ResponseEvaluator::db_at(double freq_hz) const {
    const Rotation r(TWO_PI * freq_hz / sample_rate_);
    const double m = magnitude(response_at(tone_[0], r)) * magnitude(response_at(tone_[1], r)) *
                     magnitude(response_at(tone_[2], r));
    const double lc = cut_magnitude_at(low_cut_, r);
    const double hc = cut_magnitude_at(high_cut_, r);
    // Floating-point products depend on grouping, so reordering these factors can change the last
    // bits of the result.
    const double total = hc * (lc * m);
    // The floor keeps log10 away from zero, which would give minus infinity; a product of zero
    // reads as -600 dB plus the volume.
    return 20.0 * std::log10(std::max(total, 1e-30)) + volume_db_;
}

// Going through the evaluator keeps single values and whole curves identical. For many
// frequencies, hold one evaluator instead of repeating the design here.
double response_db(const BlockSettings& settings, double freq_hz, double sample_rate) {
    return ResponseEvaluator(settings, sample_rate).db_at(freq_hz);
}

}  // namespace orvella
