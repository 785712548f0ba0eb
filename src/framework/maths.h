#pragma once
// The two small pieces of maths the signal chain, the analyser and the panel share.

#include <cmath>
#include <numbers>

namespace orvella {

inline constexpr double TWO_PI = 2.0 * std::numbers::pi;

// A plain pair rather than std::complex: its product and quotient are the textbook formulas, without
// the library's infinity recovery, which keeps inner loops short and the rounding predictable.
struct Complex {
    double re = 0.0;
    double im = 0.0;
};

inline Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

inline Complex operator/(Complex n, Complex d) {
    const double den = d.re * d.re + d.im * d.im;
    return {(n.re * d.re + n.im * d.im) / den, (n.im * d.re - n.re * d.im) / den};
}

inline double magnitude(Complex z) {
    return std::sqrt(z.re * z.re + z.im * z.im);
}

}  // namespace orvella
