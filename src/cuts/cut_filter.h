#pragma once
// A Butterworth low or high cut whose five slopes all run at once. The output is the weighted sum of
// the five cascades; the weights are one-hot when settled and ramped by the tone engine on a slope
// change, so the change crossfades filters that have been warm all along. A fade blends the dry
// input back in, which is how the cut parameters' off positions take the filter out of the path.

#include <array>
#include <cstddef>
#include <cstdint>

#include "tone/biquad.h"
#include "tone/f64x2.h"
#include "tone/filter_design.h"
#include "tone/stereo_biquad.h"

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

    bool designed_ = false;
    double designed_rate_ = 0.0;
    double designed_cutoff_ = 0.0;
    PassKind designed_kind_ = PassKind::high_pass;
};

}  // namespace orvella
