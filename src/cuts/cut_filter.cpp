#include "cuts/cut_filter.h"

namespace orvella {

CutFilter::CutFilter() {
    for (StereoBiquad& s : lanes_) s = stereo_biquad(Biquad{});
}

void CutFilter::reset(std::int64_t slope_index) {
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        weights_[i] = static_cast<std::int64_t>(i) == slope_index ? 1.0 : 0.0;
        weight_lanes_[i] = splat(weights_[i]);
    }
    state_.fill(StereoBiquadState{});
}

void CutFilter::design(double sample_rate, double cutoff_hz, PassKind kind) {
    if (designed_ && sample_rate == designed_rate_ && cutoff_hz == designed_cutoff_ && kind == designed_kind_)
        return;
    const Corner c = corner(cutoff_hz, sample_rate);
    const auto& q = cascade_q_table();
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
            cascades_[i][k] = design_pass(c.c, c.s, q[i][k], kind);
            lanes_[FIRST_SECTION[i] + k] = stereo_biquad(cascades_[i][k]);
        }
    }
    designed_ = true;
    designed_rate_ = sample_rate;
    designed_cutoff_ = cutoff_hz;
    designed_kind_ = kind;
}

double CutFilter::process(int channel, double x, double fade) {
    double sum = 0.0;
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        double y = x;
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
            StereoBiquadState& pair = state_[FIRST_SECTION[i] + k];
            BiquadState st = channel_state(pair, channel);
            y = tick(cascades_[i][k], st, y);
            set_channel_state(pair, channel, st);
        }
        sum += y * weights_[i];
    }
    if (fade == 0.0) return x;
    return (sum - x) * fade + x;
}

void CutFilter::ramp_weights(std::int64_t target_slope, double step) {
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        const double t = static_cast<std::int64_t>(i) == target_slope ? 1.0 : 0.0;
        weights_[i] += (t - weights_[i]) * step;
        weight_lanes_[i] = splat(weights_[i]);
    }
}

BiquadState CutFilter::state(int channel, std::size_t cascade, std::size_t section) const {
    return channel_state(state_[FIRST_SECTION[cascade] + section], channel);
}

}  // namespace orvella
