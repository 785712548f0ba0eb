// The cut cascades eight lanes wide (see cut_lanes.h for the packing). Only the functions marked
// with the avx512f target use its instructions; the rest of the build stays at the baseline. Every
// operation is a separate IEEE multiply, add, subtract or compare in `tick`'s order: this code
// must never be contracted into fused multiply-adds (the build has -ffp-contract=off, and the
// target does not enable FMA).

#include "cuts/cut_lanes.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 extract and insert intrinsics fill their unused merge operand with a variable
// initialised from itself, which -Wuninitialized reports at every use.
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

namespace orvella {

namespace {

#define ORVELLA_AVX512 __attribute__((target("avx512f"), always_inline)) inline

// |v| < 1e-25 becomes +0.0, as `tick`'s floor does; NaN is kept (it compares not-less).
ORVELLA_AVX512 __m512d zero_below8(__m512d v) {
    const __mmask8 keep = _mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(BIQUAD_FLOOR), _CMP_NLT_UQ);
    return _mm512_maskz_mov_pd(keep, v);
}

ORVELLA_AVX512 __m128d zero_below2(__m128d v) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    return _mm_andnot_pd(_mm_cmp_pd(magnitude, _mm_set1_pd(BIQUAD_FLOOR), _CMP_LT_OQ), v);
}

// One section on eight lanes starting at lane `at`: `tick` lane by lane.
ORVELLA_AVX512 __m512d tick8(CutLanes& c, std::size_t at, __m512d x) {
    const __m512d y = _mm512_add_pd(_mm512_mul_pd(_mm512_load_pd(&c.b0[at]), x), _mm512_load_pd(&c.s1[at]));
    const __m512d s1 = _mm512_add_pd(_mm512_sub_pd(_mm512_mul_pd(_mm512_load_pd(&c.b1[at]), x),
                                                   _mm512_mul_pd(_mm512_load_pd(&c.a1[at]), y)),
                                     _mm512_load_pd(&c.s2[at]));
    const __m512d s2 = _mm512_sub_pd(_mm512_mul_pd(_mm512_load_pd(&c.b2[at]), x),
                                     _mm512_mul_pd(_mm512_load_pd(&c.a2[at]), y));
    _mm512_store_pd(&c.s1[at], zero_below8(s1));
    _mm512_store_pd(&c.s2[at], zero_below8(s2));
    return y;
}

ORVELLA_AVX512 __m128d tick2(CutLanes& c, std::size_t at, __m128d x) {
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

// Lanes 2j and 2j + 1 (slot j) of an eight-lane vector.
template <int J>
ORVELLA_AVX512 __m128d slot(__m512d v) {
    const __m256d half = _mm512_extractf64x4_pd(v, J / 2);
    return J % 2 == 0 ? _mm256_castpd256_pd128(half) : _mm256_extractf128_pd(half, 1);
}

#undef ORVELLA_AVX512

}  // namespace

__attribute__((target("avx512f"))) F64x2 cut_sum_avx512(CutLanes& lanes,
                                                        const std::array<F64x2, CUT_SLOPE_COUNT>& w,
                                                        F64x2 x) {
    static_assert(AVX512_PLACES[4][0] == 0 && AVX512_PLACES[4][4] == 32 && AVX512_PLACES[3][0] == 2 &&
                  AVX512_PLACES[2][0] == 4 && AVX512_PLACES[0][0] == 28 && AVX512_PLACES[1][0] == 6);
    const __m256d xx = _mm256_insertf128_pd(_mm256_castpd128_pd256(x.v), x.v, 1);
    const __m512d xxxx = _mm512_insertf64x4(_mm512_castpd256_pd512(xx), xx, 1);
    // Slot A: the 8-cascade's first half; B: the 4-cascade; C: the 3-cascade, then the 1 in step 3;
    // D: the 2-cascade in steps 0-1.
    __m512d y = tick8(lanes, 0, xxxx);
    y = tick8(lanes, 8, y);
    const __m128d y1 = slot<3>(y);
    y = tick8(lanes, 16, y);
    const __m128d y2 = slot<2>(y);
    y = tick8(lanes, 24, _mm512_mask_blend_pd(0b00110000, y, xxxx));  // slot C restarts from the input
    const __m128d y0 = slot<2>(y);
    const __m128d y3 = slot<1>(y);
    // The 8-cascade's second half, two lanes wide.
    __m128d y4 = tick2(lanes, 32, slot<0>(y));
    y4 = tick2(lanes, 34, y4);
    y4 = tick2(lanes, 36, y4);
    y4 = tick2(lanes, 38, y4);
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
F64x2 cut_sum_avx512(CutLanes&, const std::array<F64x2, CUT_SLOPE_COUNT>&, F64x2 x) {
    return x;
}
}  // namespace orvella

#endif
