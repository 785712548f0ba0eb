#pragma once
// A biquad section run on both channels at once: each lane follows `tick` exactly, so the stereo
// pair costs one vector step instead of two scalar ones and every sample stays bit-identical.

#include <cstddef>

#include "filters/biquad.h"
#include "filters/f64x2.h"

namespace orvella {

// Coefficients per lane; the cut filters put the same section in both lanes.
struct StereoBiquad {
    F64x2 a1, a2, b0, b1, b2;
};

struct StereoBiquadState {
    F64x2 s1, s2;
};

inline StereoBiquad stereo_biquad(const Biquad& left, const Biquad& right) {
    return {f64x2(left.a1, right.a1), f64x2(left.a2, right.a2), f64x2(left.b0, right.b0),
            f64x2(left.b1, right.b1), f64x2(left.b2, right.b2)};
}

inline StereoBiquad stereo_biquad(const Biquad& both) {
    return stereo_biquad(both, both);
}

inline BiquadState channel_state(const StereoBiquadState& st, int channel) {
    return {lane(st.s1, channel), lane(st.s2, channel)};
}

inline void set_channel_state(StereoBiquadState& st, int channel, const BiquadState& s) {
    st.s1 = channel == 0 ? f64x2(s.s1, lane1(st.s1)) : f64x2(lane0(st.s1), s.s1);
    st.s2 = channel == 0 ? f64x2(s.s2, lane1(st.s2)) : f64x2(lane0(st.s2), s.s2);
}

// [audio thread] The operation order of `tick`, lane by lane.
inline F64x2 tick(const StereoBiquad& c, StereoBiquadState& st, F64x2 x) {
    const F64x2 floor = splat(BIQUAD_FLOOR);
    const F64x2 y = c.b0 * x + st.s1;
    st.s1 = zero_below(c.b1 * x - c.a1 * y + st.s2, floor);
    st.s2 = zero_below(c.b2 * x - c.a2 * y, floor);
    return y;
}

// N sections in series, unrolled so the scheduler sees every step. [audio thread]
template <std::size_t N>
inline F64x2 tick_series(const StereoBiquad* c, StereoBiquadState* st, F64x2 x) {
#pragma GCC unroll 8
    for (std::size_t k = 0; k < N; ++k) x = tick(c[k], st[k], x);
    return x;
}

}  // namespace orvella
