#pragma once
// A Butterworth low or high cut whose five slopes all run at once. The output is the weighted sum of
// the five cascades; the weights are one-hot when settled and ramped by the tone engine on a slope
// change, so the change crossfades filters that have been warm all along. A fade blends the dry
// input back in, which is how the cut parameters' off positions take the filter out of the path.

#include <array>
#include <cstddef>
#include <cstdint>

#include "filters/biquad.h"
#include "filters/f64x2.h"
#include "filters/filter_design.h"
#include "filters/stereo_biquad.h"

namespace orvella {

class CutFilter {
  public:
    using Weights = std::array<double, CUT_SLOPE_COUNT>;
    using Cascades = std::array<std::array<Biquad, MAX_CASCADE_SECTIONS>, CUT_SLOPE_COUNT>;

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

    // Both channels at once, lane 0 left; each lane equals process() of its channel bit for bit.
    // [audio thread]
    F64x2 process(F64x2 x, double fade);

    // One step of the engine's linear ramp: weights move by (target - weight) x step towards
    // one-hot on target_slope. [audio thread]
    void ramp_weights(std::int64_t target_slope, double step);

    const Weights& weights() const { return weights_; }
    const Cascades& cascades() const { return cascades_; }
    BiquadState state(int channel, std::size_t cascade, std::size_t section) const;

  private:
    static constexpr std::size_t SECTION_COUNT = 18;  // 1 + 2 + 3 + 4 + 8
    static constexpr std::array<std::size_t, CUT_SLOPE_COUNT> FIRST_SECTION{0, 1, 3, 6, 10};

    // Both channels' memories and the lane copies of the coefficients, cascade after cascade.
    std::array<StereoBiquadState, SECTION_COUNT> state_{};
    std::array<StereoBiquad, SECTION_COUNT> lanes_{};
    Cascades cascades_{};
    Weights weights_{1.0, 0.0, 0.0, 0.0, 0.0};
    std::array<F64x2, CUT_SLOPE_COUNT> weight_lanes_{splat(1.0)};  // weights_, in both lanes

    bool designed_ = false;
    double designed_rate_ = 0.0;
    double designed_cutoff_ = 0.0;
    PassKind designed_kind_ = PassKind::high_pass;
};

inline F64x2 CutFilter::process(F64x2 x, double fade) {
    static_assert(CASCADE_SECTIONS == std::array<std::size_t, CUT_SLOPE_COUNT>{1, 2, 3, 4, 8});
    // The five cascades are independent chains; unrolled, their steps interleave in the pipeline.
    const F64x2 y0 = tick_series<1>(&lanes_[0], &state_[0], x);
    const F64x2 y1 = tick_series<2>(&lanes_[1], &state_[1], x);
    const F64x2 y2 = tick_series<3>(&lanes_[3], &state_[3], x);
    const F64x2 y3 = tick_series<4>(&lanes_[6], &state_[6], x);
    const F64x2 y4 = tick_series<8>(&lanes_[10], &state_[10], x);
    const F64x2 sum = splat(0.0) + y0 * weight_lanes_[0] + y1 * weight_lanes_[1] + y2 * weight_lanes_[2] +
                      y3 * weight_lanes_[3] + y4 * weight_lanes_[4];
    if (fade == 0.0) return x;
    if (fade == 1.0) return (sum - x) + x;  // x 1.0 is exact: skip it, the blend is on the critical path
    return (sum - x) * splat(fade) + x;
}

}  // namespace orvella
