// The cut cascades four lanes wide (see cut_lanes.h for the packing). Only the functions marked
// with the avx2 target use its instructions; the rest of the build stays at the baseline. Every
// operation is a separate IEEE multiply, add, subtract or compare in `tick`'s order: this code
// must never be contracted into fused multiply-adds (the build has -ffp-contract=off, and the
// target does not enable FMA).

#include "cuts/cut_lanes.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace orvella {

namespace {

#define ORVELLA_AVX2 __attribute__((target("avx2"), always_inline)) inline

// |v| < 1e-25 becomes +0.0, as `tick`'s floor does; NaN is kept.
ORVELLA_AVX2 __m256d zero_below4(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(BIQUAD_FLOOR), _CMP_LT_OQ), v);
}

ORVELLA_AVX2 __m128d zero_below2(__m128d v) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    return _mm_andnot_pd(_mm_cmp_pd(magnitude, _mm_set1_pd(BIQUAD_FLOOR), _CMP_LT_OQ), v);
}

// One section on four lanes starting at lane `at`: `tick` lane by lane.
ORVELLA_AVX2 __m256d tick4(CutLanes& c, std::size_t at, __m256d x) {
    const __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_load_pd(&c.b0[at]), x), _mm256_load_pd(&c.s1[at]));
    const __m256d s1 = _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_load_pd(&c.b1[at]), x),
                                                   _mm256_mul_pd(_mm256_load_pd(&c.a1[at]), y)),
                                     _mm256_load_pd(&c.s2[at]));
    const __m256d s2 = _mm256_sub_pd(_mm256_mul_pd(_mm256_load_pd(&c.b2[at]), x),
                                     _mm256_mul_pd(_mm256_load_pd(&c.a2[at]), y));
    _mm256_store_pd(&c.s1[at], zero_below4(s1));
    _mm256_store_pd(&c.s2[at], zero_below4(s2));
    return y;
}

ORVELLA_AVX2 __m128d tick2(CutLanes& c, std::size_t at, __m128d x) {
    const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_load_pd(&c.b0[at]), x), _mm_load_pd(&c.s1[at]));
    const __m128d s1 =
        _mm_add_pd(_mm_sub_pd(_mm_mul_pd(_mm_load_pd(&c.b1[at]), x), _mm_mul_pd(_mm_load_pd(&c.a1[at]), y)),
                   _mm_load_pd(&c.s2[at]));
    const __m128d s2 =
        _mm_sub_pd(_mm_mul_pd(_mm_load_pd(&c.b2[at]), x), _mm_mul_pd(_mm_load_pd(&c.a2[at]), y));
    _mm_store_pd(&c.s1[at], zero_below2(s1));
    _mm_store_pd(&c.s2[at], zero_below2(s2));
    return y;
}

// Slot B (the upper two lanes) starts a new cascade from the input.
ORVELLA_AVX2 __m256d restart_slot_b(__m256d y, __m256d xx) {
    return _mm256_blend_pd(y, xx, 0b1100);
}

#undef ORVELLA_AVX2

}  // namespace

__attribute__((target("avx2"))) F64x2 cut_sum_avx2(CutLanes& lanes,
                                                   const std::array<F64x2, CUT_SLOPE_COUNT>& w, F64x2 x) {
    static_assert(AVX2_PLACES[4][0] == 0 && AVX2_PLACES[3][0] == 2 && AVX2_PLACES[2][0] == 18 &&
                  AVX2_PLACES[0][0] == 30 && AVX2_PLACES[1][0] == 32);
    const __m256d xx = _mm256_insertf128_pd(_mm256_castpd128_pd256(x.v), x.v, 1);
    // Slot A: the 8-cascade in steps 0-7; slot B: the 4-cascade in 0-3, the 3 in 4-6, the 1 in 7.
    __m256d y = tick4(lanes, 0, xx);
    y = tick4(lanes, 4, y);
    y = tick4(lanes, 8, y);
    y = tick4(lanes, 12, y);
    const __m128d y3 = _mm256_extractf128_pd(y, 1);
    y = tick4(lanes, 16, restart_slot_b(y, xx));
    y = tick4(lanes, 20, y);
    y = tick4(lanes, 24, y);
    const __m128d y2 = _mm256_extractf128_pd(y, 1);
    y = tick4(lanes, 28, restart_slot_b(y, xx));
    const __m128d y0 = _mm256_extractf128_pd(y, 1);
    const __m128d y4 = _mm256_castpd256_pd128(y);
    // The 2-cascade, a short chain of its own.
    const __m128d y1 = tick2(lanes, 34, tick2(lanes, 32, x.v));
    __m128d sum = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(y0, w[0].v));
    sum = _mm_add_pd(sum, _mm_mul_pd(y1, w[1].v));
    sum = _mm_add_pd(sum, _mm_mul_pd(y2, w[2].v));
    sum = _mm_add_pd(sum, _mm_mul_pd(y3, w[3].v));
    sum = _mm_add_pd(sum, _mm_mul_pd(y4, w[4].v));
    return {sum};
}

}  // namespace orvella

#else

namespace orvella {
// Never called: cut_path_supported offers only the two-lane path here.
F64x2 cut_sum_avx2(CutLanes&, const std::array<F64x2, CUT_SLOPE_COUNT>&, F64x2 x) {
    return x;
}
}  // namespace orvella

#endif
