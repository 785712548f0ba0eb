#pragma once
// A Butterworth low or high cut whose five slopes all run at once. The output is the weighted sum of
// the five cascades; the weights are one-hot when settled and ramped by the tone engine on a slope
// change, so the change crossfades filters that have been warm all along. A fade blends the dry
// input back in, which is how the cut parameters' off positions take the filter out of the path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "cuts/cut_lanes.h"
#include "cuts/cut_path.h"
#include "filters/biquad.h"
#include "filters/f64x2.h"
#include "filters/filter_design.h"
#include "filters/stereo_biquad.h"

namespace orvella {

class CutFilter {
  public:
    using Weights = std::array<double, CUT_SLOPE_COUNT>;
    using Cascades = std::array<std::array<Biquad, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT>;

    // Identity sections, cleared memories, weight 1 on the first cascade; vectors as wide as
    // default_cut_path(). [any thread]
    CutFilter();

    // Weights one-hot on slope_index, every memory of both channels cleared; coefficients stay.
    // [audio thread]
    void reset(std::int64_t slope_index);

    // All five cascades at one corner, memories untouched. Repeating the last design is skipped:
    // its coefficients would come out the same. [audio thread]
    void design(double sample_rate, double cutoff_hz, PassKind kind);

    // One sample of one channel; fade 0 returns x unchanged while the cascades keep running.
    // [audio thread]
    double process(int channel, double x, double fade);

    // Both channels at once, lane 0 left; each lane equals process() of its channel bit for bit,
    // on every path. [audio thread]
    F64x2 process(F64x2 x, double fade);

    // One step of the engine's linear ramp: weights move by (target - weight) x step towards
    // one-hot on target_slope. [audio thread]
    void ramp_weights(std::int64_t target_slope, double step);

    // Sets every memory that is NaN or infinite to zero; finite memories keep their bits. A
    // non-finite input sample would otherwise leave them non-finite for good. [audio thread]
    void clear_non_finite();

    // The vector width in use, and a change of it that carries the memories over, so the stream
    // continues bit for bit. A path the processor lacks is refused (false). [audio thread]
    CutPath path() const { return path_; }
    bool set_path(CutPath path);

    const Weights& weights() const { return weights_; }
    const Cascades& cascades() const { return cascades_; }
    BiquadState state(int channel, std::size_t cascade, std::size_t section) const;

  private:
    F64x2 sse2_sum(F64x2 x);
    F64x2 sse2_section(std::size_t lane, F64x2 x);
    template <std::size_t I, std::size_t... K>
    F64x2 sse2_cascade(F64x2 x, std::index_sequence<K...>);
    void place_coefficients();

    // Coefficients and memories of both channels, packed for path_ (see cut_lanes.h).
    CutLanes lanes_;
    CutPath path_;
    const CutPlaces* places_;
    Cascades cascades_{};
    Weights weights_{1.0, 0.0, 0.0, 0.0, 0.0};
    std::array<F64x2, CUT_SLOPE_COUNT> weight_lanes_{splat(1.0)};  // weights_, in both lanes

    bool designed_ = false;
    double designed_rate_ = 0.0;
    double designed_cutoff_ = 0.0;
    PassKind designed_kind_ = PassKind::high_pass;
};

inline F64x2 CutFilter::process(F64x2 x, double fade) {
    // One predictable branch per call; the wide paths are functions compiled for their own
    // instruction sets.
    const F64x2 sum = path_ == CutPath::avx512 ? cut_sum_avx512(lanes_, weight_lanes_, x)
                      : path_ == CutPath::avx2 ? cut_sum_avx2(lanes_, weight_lanes_, x)
                                               : sse2_sum(x);
    if (fade == 0.0) return x;
    if (fade == 1.0) return (sum - x) + x;  // x 1.0 is exact: skip it, the blend is on the critical path
    return (sum - x) * splat(fade) + x;
}

// The two-lane path: one section of both channels per step, the cascades written out so that
// their independent chains interleave in the pipeline.
inline F64x2 CutFilter::sse2_section(std::size_t p, F64x2 x) {
    const F64x2 floor = splat(BIQUAD_FLOOR);
    const F64x2 y = load2(&lanes_.b0[p]) * x + load2(&lanes_.s1[p]);
    store2(&lanes_.s1[p],
           zero_below(load2(&lanes_.b1[p]) * x - load2(&lanes_.a1[p]) * y + load2(&lanes_.s2[p]), floor));
    store2(&lanes_.s2[p], zero_below(load2(&lanes_.b2[p]) * x - load2(&lanes_.a2[p]) * y, floor));
    return y;
}

template <std::size_t I, std::size_t... K>
inline F64x2 CutFilter::sse2_cascade(F64x2 x, std::index_sequence<K...>) {
    ((x = sse2_section(SSE2_PLACES[I][K], x)), ...);
    return x;
}

inline F64x2 CutFilter::sse2_sum(F64x2 x) {
    static_assert(CASCADE_SECTIONS == std::array<std::size_t, CUT_SLOPE_COUNT>{1, 2, 3, 4, 8});
    const F64x2 y0 = sse2_cascade<0>(x, std::make_index_sequence<1>{});
    const F64x2 y1 = sse2_cascade<1>(x, std::make_index_sequence<2>{});
    const F64x2 y2 = sse2_cascade<2>(x, std::make_index_sequence<3>{});
    const F64x2 y3 = sse2_cascade<3>(x, std::make_index_sequence<4>{});
    const F64x2 y4 = sse2_cascade<4>(x, std::make_index_sequence<8>{});
    return splat(0.0) + y0 * weight_lanes_[0] + y1 * weight_lanes_[1] + y2 * weight_lanes_[2] +
           y3 * weight_lanes_[3] + y4 * weight_lanes_[4];
}

}  // namespace orvella
