#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "panel/spectrum_display.h"
#include "plugin/block_settings.h"
#include "tone/filter_design.h"

namespace orvella {

// The curve's 161 points come from the designs response_db makes, but the sections are designed
// once per curve instead of once per point, and cos/sin of each frequency are taken once for all
// sections. Every operation below is response_db's, in its order, so each value is identical to
// response_db(settings, f, sample_rate); a test holds the two together.
namespace {

constexpr double TWO_PI = 2.0 * std::numbers::pi;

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
    const Complex num{q.b0 + q.b1 * r.cos_w + q.b2 * r.cos_2w, -(q.b1 * r.sin_w + q.b2 * r.sin_2w)};
    const Complex den{1.0 + q.a1 * r.cos_w + q.a2 * r.cos_2w, -(q.a1 * r.sin_w + q.a2 * r.sin_2w)};
    return divide(num, den);
}

// One cut filter's cascade as cut_magnitude designs it.
struct CutDesign {
    std::array<Biquad, MAX_CASCADE_SECTIONS> sections{};
    std::size_t count = 0;
    double fade = 0.0;

    CutDesign(double sample_rate, double cutoff_hz, PassKind kind, std::int64_t slope_index, double blend)
        : fade(blend) {
        if (fade == 0.0) return;
        count = CASCADE_SECTIONS[static_cast<std::size_t>(slope_index)];
        const Corner c = corner(cutoff_hz, sample_rate);
        for (std::size_t k = 0; k < count; ++k) sections[k] = design_pass(c.c, c.s, butterworth_q(count, k), kind);
    }

    double magnitude_at(const Rotation& r) const {
        if (fade == 0.0) return 1.0;
        Complex h{1.0, 0.0};
        for (std::size_t k = 0; k < count; ++k) h = multiply(h, response_at(sections[k], r));
        const double re = (h.re - 1.0) * fade + 1.0;
        const double im = h.im * fade;
        return std::sqrt(re * re + im * im);
    }
};

}  // namespace

std::array<double, RESPONSE_POINTS> response_curve_db(const EqParams& params, double sample_rate) {
    std::array<double, RESPONSE_POINTS> curve{};
    if (params.bypass.get()) return curve;
    // The output gain would only shift the whole curve, so it is left out.
    BlockSettings settings = from_params(params);
    settings.volume_db = 0.0;

    const ToneSections tone = design_tone_sections(settings, sample_rate, ToneTolerance{});
    const CutDesign low_cut(sample_rate, settings.low_cut_hz, PassKind::high_pass, settings.low_slope,
                            low_cut_fade(settings.low_cut_hz));
    const CutDesign high_cut(sample_rate, settings.high_cut_hz, PassKind::low_pass, settings.high_slope,
                             high_cut_fade(settings.high_cut_hz));

    const double top = 0.49 * sample_rate;
    for (std::size_t n = 0; n < curve.size(); ++n) {
        const double f = std::fmin(20.0 * std::pow(1000.0, static_cast<double>(n) / 160.0), top);
        const Rotation r(TWO_PI * f / sample_rate);
        const double m = magnitude(response_at(tone[0], r)) * magnitude(response_at(tone[1], r)) *
                         magnitude(response_at(tone[2], r));
        const double total = high_cut.magnitude_at(r) * (low_cut.magnitude_at(r) * m);
        curve[n] = 20.0 * std::log10(std::max(total, 1e-30)) + settings.volume_db;
    }
    return curve;
}

}  // namespace orvella
