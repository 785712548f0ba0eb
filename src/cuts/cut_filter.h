#pragma once
// A Butterworth low or high cut whose five slopes all run at once. The output is the weighted sum of
// the five cascades; the weights are one-hot when settled and ramped by the tone engine on a slope
// change, so the change crossfades filters that have been warm all along. A fade blends the dry
// input back in, which is how the cut parameters' off positions take the filter out of the path.

#include <array>
#include <cstddef>
#include <cstdint>

#include "cuts/cut_kernels.h"
#include "cuts/cut_lanes.h"
#include "cuts/cut_path.h"
#include "filters/biquad.h"
#include "filters/f64x2.h"
#include "filters/filter_design.h"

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

    // The dry/wet blend of process(): fade 0 gives x itself, otherwise (sum - x) x fade + x.
    static F64x2 blend(F64x2 sum, F64x2 x, double fade) {
        if (fade == 0.0) return x;
        if (fade == 1.0) return (sum - x) + x;  // x 1.0 is exact: skip it, the blend is on the critical path
        return (sum - x) * splat(fade) + x;
    }

    // The packed sections and the weights in both lanes, for a caller that runs the steps itself
    // (the engine's pipelined block run, see cut_kernels.h). [audio thread]
    CutLanes& packed() { return lanes_; }
    const CutWeightLanes& weight_lanes() const { return weight_lanes_; }

    const Weights& weights() const { return weights_; }
    const Cascades& cascades() const { return cascades_; }
    BiquadState state(int channel, std::size_t cascade, std::size_t section) const;

  private:
    F64x2 sse2_sum(F64x2 x);
    void place_coefficients();

    // Coefficients and memories of both channels, packed for path_ (see cut_lanes.h).
    CutLanes lanes_;
    CutPath path_;
    const CutPlaces* places_;
    Cascades cascades_{};
    Weights weights_{1.0, 0.0, 0.0, 0.0, 0.0};
    CutWeightLanes weight_lanes_{splat(1.0)};  // weights_, in both lanes
    std::int64_t one_hot_ = 0;                 // the slope the weights are exactly one-hot on, or -1

    static Weights one_hot(std::int64_t slope_index);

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
    return blend(sum, x, fade);
}

inline F64x2 CutFilter::sse2_sum(F64x2 x) {
    return run_cut(Sse2CutRunner(lanes_, weight_lanes_, x));
}

}  // namespace orvella
