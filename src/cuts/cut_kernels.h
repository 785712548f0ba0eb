#pragma once
// The cut cascades of one filter as a sequence of vector steps, one runner per path (packing in
// cut_lanes.h). A runner starts from a stereo input, takes its steps in order and ends with the
// weighted sum of the five cascades: sum = 0 + y0 w0 + y1 w1 + y2 w2 + y3 w3 + y4 w4, the
// scalar order. `run_cut_pair` interleaves the steps of two runners, so two filters working on
// independent inputs (the engine's low cut of one frame and high cut of the frame before) give the
// processor two dependency chains side by side instead of one after the other.
//
// The wide runners' members carry their instruction set as a target attribute. Code that uses one
// must itself be compiled for that target (a function with the same attribute, into which the
// runner is inlined) and must run only where cut_path_supported says so. Every operation is a
// separate IEEE multiply, add, subtract or compare in `tick`'s order; the build's
// -ffp-contract=off keeps the compiler from fusing them, and none of these targets enables FMA.
// Internal to the signal chain (src/cuts and src/tone).

#include <array>
#include <cstddef>
#include <utility>

#include "cuts/cut_lanes.h"
#include "filters/biquad.h"
#include "filters/f64x2.h"

#if defined(__x86_64__)
// GCC 12's AVX-512 intrinsics fill their unused merge operands from a self-initialised variable,
// which -W(maybe-)uninitialized reports wherever they are inlined; the report points into this
// include.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define ORVELLA_CUT_KERNELS_WIDE 1
#endif

namespace orvella {

// Cascade and section of each two-lane step, cascade after cascade.
struct CutSection {
    std::size_t cascade, section;
};
inline constexpr std::array<CutSection, 18> SSE2_STEPS = [] {
    std::array<CutSection, 18> steps{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) steps[at++] = {i, k};
    return steps;
}();

// Two lanes: one section of both channels per step.
class Sse2CutRunner {
  public:
    static constexpr std::size_t STEPS = 18;

    Sse2CutRunner(CutLanes& lanes, const CutWeightLanes& weights, F64x2 x) : c_(lanes), w_(weights), x_(x) {}

    template <std::size_t J>
    void step() {
        constexpr CutSection at = SSE2_STEPS[J];
        constexpr std::size_t p = SSE2_PLACES[at.cascade][at.section];
        const F64x2 floor = splat(BIQUAD_FLOOR);
        const F64x2 in = at.section == 0 ? x_ : v_;
        v_ = load2(&c_.b0[p]) * in + load2(&c_.s1[p]);
        store2(&c_.s1[p],
               zero_below(load2(&c_.b1[p]) * in - load2(&c_.a1[p]) * v_ + load2(&c_.s2[p]), floor));
        store2(&c_.s2[p], zero_below(load2(&c_.b2[p]) * in - load2(&c_.a2[p]) * v_, floor));
        if constexpr (at.section + 1 == CASCADE_SECTIONS[at.cascade]) y_[at.cascade] = v_;
    }

    F64x2 sum() const {
        return splat(0.0) + y_[0] * w_[0] + y_[1] * w_[1] + y_[2] * w_[2] + y_[3] * w_[3] + y_[4] * w_[4];
    }

  private:
    CutLanes& c_;
    const CutWeightLanes& w_;
    F64x2 x_;
    F64x2 v_{};
    std::array<F64x2, CUT_SLOPE_COUNT> y_{};
};

#if defined(ORVELLA_CUT_KERNELS_WIDE)

#define ORVELLA_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline
#define ORVELLA_AVX512_INLINE __attribute__((target("avx512f"), always_inline)) inline

namespace cut_kernels {

// |v| < 1e-25 becomes +0.0, as `tick`'s floor does; NaN is kept.
ORVELLA_AVX2_INLINE __m128d zero_below2(__m128d v) {
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), v);
    return _mm_andnot_pd(_mm_cmp_pd(magnitude, _mm_set1_pd(BIQUAD_FLOOR), _CMP_LT_OQ), v);
}
ORVELLA_AVX2_INLINE __m256d zero_below4(__m256d v) {
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
    return _mm256_andnot_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(BIQUAD_FLOOR), _CMP_LT_OQ), v);
}
// NaN compares not-less, so it is kept.
ORVELLA_AVX512_INLINE __m512d zero_below8(__m512d v) {
    const __mmask8 keep = _mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(BIQUAD_FLOOR), _CMP_NLT_UQ);
    return _mm512_maskz_mov_pd(keep, v);
}

// One section on two, four or eight lanes starting at lane `at`: `tick`, lane by lane.
ORVELLA_AVX2_INLINE __m128d tick2(CutLanes& c, std::size_t at, __m128d x) {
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
ORVELLA_AVX2_INLINE __m256d tick4(CutLanes& c, std::size_t at, __m256d x) {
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
ORVELLA_AVX512_INLINE __m512d tick8(CutLanes& c, std::size_t at, __m512d x) {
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

ORVELLA_AVX2_INLINE __m128d weighted_sum(const __m128d (&y)[CUT_SLOPE_COUNT], const CutWeightLanes& w) {
    __m128d sum = _mm_add_pd(_mm_setzero_pd(), _mm_mul_pd(y[0], w[0].v));
    for (std::size_t i = 1; i < CUT_SLOPE_COUNT; ++i) sum = _mm_add_pd(sum, _mm_mul_pd(y[i], w[i].v));
    return sum;
}

}  // namespace cut_kernels

// Four lanes. Slot A (lanes 0-1) runs the 8-cascade in steps 0-7; slot B (lanes 2-3) the
// 4-cascade in steps 0-3, the 3-cascade in 4-6 and the 1-cascade in 7. The 2-cascade runs two
// lanes wide beside steps 0 and 1.
class Avx2CutRunner {
  public:
    static constexpr std::size_t STEPS = 8;

    __attribute__((target("avx2"))) Avx2CutRunner(CutLanes& lanes, const CutWeightLanes& weights, F64x2 x)
        : c_(lanes),
          w_(weights),
          x_(x.v),
          xx_(_mm256_insertf128_pd(_mm256_castpd128_pd256(x.v), x.v, 1)),
          y_(_mm256_setzero_pd()),
          t_(_mm_setzero_pd()),
          y_out_{} {}

    template <std::size_t J>
    __attribute__((target("avx2"))) inline void step() {
        using namespace cut_kernels;
        static_assert(AVX2_PLACES[4][J] == 4 * J);
        if constexpr (J == 0) {
            y_ = tick4(c_, 0, xx_);
            t_ = tick2(c_, AVX2_PLACES[1][0], x_);
        } else if constexpr (J == 1) {
            y_ = tick4(c_, 4, y_);
            y_out_[1] = tick2(c_, AVX2_PLACES[1][1], t_);
        } else if constexpr (J == 4 || J == 7) {  // slot B starts its next cascade from the input
            y_ = tick4(c_, 4 * J, _mm256_blend_pd(y_, xx_, 0b1100));
        } else {
            y_ = tick4(c_, 4 * J, y_);
        }
        if constexpr (J == 3) y_out_[3] = _mm256_extractf128_pd(y_, 1);
        if constexpr (J == 6) y_out_[2] = _mm256_extractf128_pd(y_, 1);
        if constexpr (J == 7) {
            y_out_[0] = _mm256_extractf128_pd(y_, 1);
            y_out_[4] = _mm256_castpd256_pd128(y_);
        }
    }

    __attribute__((target("avx2"))) inline F64x2 sum() const {
        return {cut_kernels::weighted_sum(y_out_, w_)};
    }

  private:
    static_assert(AVX2_PLACES[3][0] == 2 && AVX2_PLACES[2][0] == 4 * 4 + 2 && AVX2_PLACES[0][0] == 4 * 7 + 2);
    CutLanes& c_;
    const CutWeightLanes& w_;
    __m128d x_;
    __m256d xx_;
    __m256d y_;
    __m128d t_;
    __m128d y_out_[CUT_SLOPE_COUNT];
};

// Eight lanes. Slot A (lanes 0-1) runs the 8-cascade's first four sections in steps 0-3, slot B
// (2-3) the 4-cascade, slot C (4-5) the 3-cascade in steps 0-2 and the 1-cascade in step 3, slot D
// (6-7) the 2-cascade in steps 0-1. Steps 4-7 finish the 8-cascade two lanes wide.
class Avx512CutRunner {
  public:
    static constexpr std::size_t STEPS = 8;

    __attribute__((target("avx512f")))
    Avx512CutRunner(CutLanes& lanes, const CutWeightLanes& weights, F64x2 x)
        : c_(lanes),
          w_(weights),
          xxxx_(_mm512_shuffle_f64x2(_mm512_castpd128_pd512(x.v), _mm512_castpd128_pd512(x.v), 0)),
          y_(_mm512_setzero_pd()),
          t_(_mm_setzero_pd()),
          y_out_{} {}

    template <std::size_t J>
    __attribute__((target("avx512f"))) inline void step() {
        using namespace cut_kernels;
        if constexpr (J < 4) {
            static_assert(AVX512_PLACES[4][J] == 8 * J && AVX512_PLACES[3][J] == 8 * J + 2);
            y_ = tick8(c_, 8 * J, J == 0 ? xxxx_ : J == 3 ? _mm512_mask_blend_pd(0b00110000, y_, xxxx_) : y_);
            if constexpr (J == 1) y_out_[1] = slot<3>(y_);
            if constexpr (J == 2) y_out_[2] = slot<2>(y_);
            if constexpr (J == 3) {
                y_out_[0] = slot<2>(y_);
                y_out_[3] = slot<1>(y_);
                t_ = slot<0>(y_);
            }
        } else {
            static_assert(AVX512_PLACES[4][J] == 32 + 2 * (J - 4));
            t_ = tick2(c_, 32 + 2 * (J - 4), t_);
            if constexpr (J == 7) y_out_[4] = t_;
        }
    }

    __attribute__((target("avx512f"))) inline F64x2 sum() const {
        return {cut_kernels::weighted_sum(y_out_, w_)};
    }

  private:
    static_assert(AVX512_PLACES[2][0] == 4 && AVX512_PLACES[0][0] == 8 * 3 + 4 && AVX512_PLACES[1][0] == 6);
    // Lanes 2j and 2j + 1 of an eight-lane vector.
    template <int J>
    ORVELLA_AVX512_INLINE static __m128d slot(__m512d v) {
        return _mm512_castpd512_pd128(_mm512_shuffle_f64x2(v, v, J));
    }

    CutLanes& c_;
    const CutWeightLanes& w_;
    __m512d xxxx_;
    __m512d y_;
    __m128d t_;
    __m128d y_out_[CUT_SLOPE_COUNT];
};

#undef ORVELLA_AVX2_INLINE
#undef ORVELLA_AVX512_INLINE

#endif

// All steps of one runner, then its sum.
template <class Runner, std::size_t... J>
[[gnu::always_inline]] inline F64x2 run_cut(Runner r, std::index_sequence<J...>) {
    (r.template step<J>(), ...);
    return r.sum();
}
template <class Runner>
[[gnu::always_inline]] inline F64x2 run_cut(Runner r) {
    return run_cut(r, std::make_index_sequence<Runner::STEPS>{});
}

// The steps of two runners taken alternately: step 0 of a, step 0 of b, step 1 of a, ...
template <class Runner, std::size_t... J>
[[gnu::always_inline]] inline void run_cut_pair(Runner& a, Runner& b, std::index_sequence<J...>) {
    ((a.template step<J>(), b.template step<J>()), ...);
}
template <class Runner>
[[gnu::always_inline]] inline void run_cut_pair(Runner& a, Runner& b) {
    run_cut_pair(a, b, std::make_index_sequence<Runner::STEPS>{});
}

}  // namespace orvella
