#pragma once
// One second-order section in transposed direct form II. Coefficients and memories are separate
// values so that owners keep them in separate fixed arrays and a redesign never touches a memory.

#include <cmath>

namespace orvella {

// Coefficients already divided by a0 (a0 = 1 implied), stored in the order a1, a2, b0, b1, b2.
struct Biquad {
    double a1 = 0.0;
    double a2 = 0.0;
    double b0 = 1.0;  // the default section passes its input unchanged
    double b1 = 0.0;
    double b2 = 0.0;

    bool operator==(const Biquad&) const = default;
};

struct BiquadState {
    double s1 = 0.0;
    double s2 = 0.0;

    bool operator==(const BiquadState&) const = default;
};

// Memories below this are cleared, so a decaying tail ends in exact zeros instead of denormals.
inline constexpr double BIQUAD_FLOOR = 1e-25;

// [audio thread] Five multiplications, four additions, two comparisons.
inline double tick(const Biquad& c, BiquadState& st, double x) {
    const double y = c.b0 * x + st.s1;
    st.s1 = c.b1 * x - c.a1 * y + st.s2;
    st.s2 = c.b2 * x - c.a2 * y;
    if (std::fabs(st.s1) < BIQUAD_FLOOR) st.s1 = 0.0;
    if (std::fabs(st.s2) < BIQUAD_FLOOR) st.s2 = 0.0;
    return y;
}

}  // namespace orvella
