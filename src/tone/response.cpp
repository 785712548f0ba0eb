/*
 * Calculates the level in dB that the tone and cut filters give at one frequency, straight from
 * the biquad coefficients and without running audio. response_db designs the three tone sections,
 * multiplies their magnitudes by those of the two cuts and adds the volume. Saturation, noise and
 * eq_mix play no part. Nothing is kept between calls, so each call repeats the design.
 */
#include "tone/response.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace orvella {

namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

// cos and sin of w and 2w, evaluated once per frequency for every section.
struct Rotation {
    double cos_w, cos_2w, sin_w, sin_2w;
    explicit Rotation(double w)
        : cos_w(std::cos(w)), cos_2w(std::cos(2.0 * w)), sin_w(std::sin(w)), sin_2w(std::sin(2.0 * w)) {}
};

struct Complex {
    double re, im;
};

Complex divide(Complex n, Complex d) {
    const double den = d.re * d.re + d.im * d.im;
    return Complex{(n.re * d.re + n.im * d.im) / den, (n.im * d.re - n.re * d.im) / den};
}

Complex multiply(Complex a, Complex b) { return Complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

double magnitude(Complex z) { return std::sqrt(z.re * z.re + z.im * z.im); }

Complex response_at(const Biquad& q, const Rotation& r) {
    // On the unit circle z^-1 is cos w - j sin w, hence the minus on both imaginary parts. The
    // leading 1.0 below stands for a0, as the coefficients are already normalised.
    const Complex num{q.b0 + q.b1 * r.cos_w + q.b2 * r.cos_2w, -(q.b1 * r.sin_w + q.b2 * r.sin_2w)};
    const Complex den{1.0 + q.a1 * r.cos_w + q.a2 * r.cos_2w, -(q.a1 * r.sin_w + q.a2 * r.sin_2w)};
    return divide(num, den);
}

}  // namespace

std::complex<double> section_response(const Biquad& section, double w) {
    const Complex h = response_at(section, Rotation(w));
    return {h.re, h.im};
}

double cut_magnitude(double sample_rate, double cutoff_hz, double freq_hz, PassKind kind, std::int64_t slope_index,
                     double fade) {
    // A cut faded out entirely has unity gain, and its slope index is then not checked.
    if (fade == 0.0) return 1.0;
    // The slope parameters offer five choices; any other index is a programming error, and
    // reading past the schedule would be worse than stopping.
    if (slope_index < 0 || slope_index >= static_cast<std::int64_t>(CUT_SLOPE_COUNT)) std::abort();
    const auto slope = static_cast<std::size_t>(slope_index);
    const std::size_t n = CASCADE_SECTIONS[slope];
    const Rotation r(TWO_PI * freq_hz / sample_rate);
    const Corner c = corner(cutoff_hz, sample_rate);
    Complex h{1.0, 0.0};
    for (std::size_t k = 0; k < n; ++k) h = multiply(h, response_at(design_pass(c.c, c.s, butterworth_q(n, k), kind), r));
    // The fade mixes filtered and dry signal, so it must act on the complex value, before the
    // magnitude is taken. With h = -1 and fade 0.5 the two cancel to 0, where averaging magnitudes
    // would give 1.
    const double re = (h.re - 1.0) * fade + 1.0;
    const double im = h.im * fade;
    return std::sqrt(re * re + im * im);
}

double response_db(const BlockSettings& settings, double freq_hz, double sample_rate) {
    // Zero tolerances keep the random Analog offsets out of the result.
    const ToneSections tone = design_tone_sections(settings, sample_rate, ToneTolerance{});
    const Rotation r(TWO_PI * freq_hz / sample_rate);
    const double m = magnitude(response_at(tone[0], r)) * magnitude(response_at(tone[1], r)) *
                     magnitude(response_at(tone[2], r));
    const double lc = cut_magnitude(sample_rate, settings.low_cut_hz, freq_hz, PassKind::high_pass,
                                    settings.low_slope, low_cut_fade(settings.low_cut_hz));
    const double hc = cut_magnitude(sample_rate, settings.high_cut_hz, freq_hz, PassKind::low_pass,
                                    settings.high_slope, high_cut_fade(settings.high_cut_hz));
    const double total = hc * (lc * m);
    // The floor keeps the logarithm finite: a total of 0 reads as -600 dB plus the volume.
    return 20.0 * std::log10(std::max(total, 1e-30)) + settings.volume_db;
}

}  // namespace orvella
