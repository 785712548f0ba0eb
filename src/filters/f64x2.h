#pragma once
// Two f64 lanes, lane 0 the left channel and lane 1 the right. Every operation is the lane-wise
// IEEE operation, so a lane computes bit for bit what the scalar code computes for its channel.
// SSE2 on x86-64, two plain doubles elsewhere.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvella {

#if defined(__SSE2__)

struct F64x2 {
    __m128d v = _mm_setzero_pd();
};

inline F64x2 f64x2(double lane0, double lane1) {
    return {_mm_set_pd(lane1, lane0)};
}
inline F64x2 splat(double x) {
    return {_mm_set1_pd(x)};
}
inline F64x2 operator+(F64x2 a, F64x2 b) {
    return {_mm_add_pd(a.v, b.v)};
}
inline F64x2 operator-(F64x2 a, F64x2 b) {
    return {_mm_sub_pd(a.v, b.v)};
}
inline F64x2 operator*(F64x2 a, F64x2 b) {
    return {_mm_mul_pd(a.v, b.v)};
}
inline F64x2 operator/(F64x2 a, F64x2 b) {
    return {_mm_div_pd(a.v, b.v)};
}
// Sign flipped, as the scalar unary minus does (zeros included).
inline F64x2 operator-(F64x2 a) {
    return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))};
}
inline F64x2 abs(F64x2 a) {
    return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)};
}
inline double lane0(F64x2 a) {
    return _mm_cvtsd_f64(a.v);
}
// Two adjacent doubles, the first at a 16-byte boundary.
inline F64x2 load2(const double* p) {
    return {_mm_load_pd(p)};
}
inline void store2(double* p, F64x2 a) {
    _mm_store_pd(p, a.v);
}
inline double lane1(F64x2 a) {
    return _mm_cvtsd_f64(_mm_unpackhi_pd(a.v, a.v));
}

// Lanes whose magnitude is below the limit become +0.0, as the scalar `if (|s| < limit) s = 0` does.
inline F64x2 zero_below(F64x2 a, F64x2 limit) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), a.v);
    return {_mm_andnot_pd(_mm_cmplt_pd(magnitude, limit.v), a.v)};
}

#else

struct F64x2 {
    double l = 0.0;
    double r = 0.0;
};

inline F64x2 f64x2(double lane0, double lane1) {
    return {lane0, lane1};
}
inline F64x2 splat(double x) {
    return {x, x};
}
inline F64x2 operator+(F64x2 a, F64x2 b) {
    return {a.l + b.l, a.r + b.r};
}
inline F64x2 operator-(F64x2 a, F64x2 b) {
    return {a.l - b.l, a.r - b.r};
}
inline F64x2 operator*(F64x2 a, F64x2 b) {
    return {a.l * b.l, a.r * b.r};
}
inline F64x2 operator/(F64x2 a, F64x2 b) {
    return {a.l / b.l, a.r / b.r};
}
inline F64x2 operator-(F64x2 a) {
    return {-a.l, -a.r};
}
inline F64x2 abs(F64x2 a) {
    return {a.l < 0.0 || (a.l == 0.0 && 1.0 / a.l < 0.0) ? -a.l : a.l,
            a.r < 0.0 || (a.r == 0.0 && 1.0 / a.r < 0.0) ? -a.r : a.r};
}
inline double lane0(F64x2 a) {
    return a.l;
}
inline F64x2 load2(const double* p) {
    return {p[0], p[1]};
}
inline void store2(double* p, F64x2 a) {
    p[0] = a.l;
    p[1] = a.r;
}
inline double lane1(F64x2 a) {
    return a.r;
}
inline F64x2 zero_below(F64x2 a, F64x2 limit) {
    return {(a.l < 0.0 ? -a.l : a.l) < limit.l ? 0.0 : a.l, (a.r < 0.0 ? -a.r : a.r) < limit.r ? 0.0 : a.r};
}

#endif

inline double lane(F64x2 a, int channel) {
    return channel == 0 ? lane0(a) : lane1(a);
}

}  // namespace orvella
