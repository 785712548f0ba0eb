#include "cuts/cut_filter.h"

#include <bit>
#include <cstdint>

namespace orvella {

CutFilter::CutFilter() : path_(default_cut_path()), places_(&cut_places(path_)) {
    lanes_.b0.fill(1.0);  // identity sections, also in the lanes no section uses
}

void CutFilter::reset(std::int64_t slope_index) {
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        weights_[i] = static_cast<std::int64_t>(i) == slope_index ? 1.0 : 0.0;
        weight_lanes_[i] = splat(weights_[i]);
    }
    lanes_.s1.fill(0.0);
    lanes_.s2.fill(0.0);
}

void CutFilter::design(double sample_rate, double cutoff_hz, PassKind kind) {
    if (designed_ && sample_rate == designed_rate_ && cutoff_hz == designed_cutoff_ && kind == designed_kind_)
        return;
    const Corner c = corner(cutoff_hz, sample_rate);
    const auto& q = cascade_q_table();
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k)
            cascades_[i][k] = design_pass(c.c, c.s, q[i][k], kind);
    place_coefficients();
    designed_ = true;
    designed_rate_ = sample_rate;
    designed_cutoff_ = cutoff_hz;
    designed_kind_ = kind;
}

void CutFilter::place_coefficients() {
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
            const Biquad& b = cascades_[i][k];
            for (const std::size_t lane : {(*places_)[i][k], (*places_)[i][k] + 1}) {
                lanes_.a1[lane] = b.a1;
                lanes_.a2[lane] = b.a2;
                lanes_.b0[lane] = b.b0;
                lanes_.b1[lane] = b.b1;
                lanes_.b2[lane] = b.b2;
            }
        }
    }
}

double CutFilter::process(int channel, double x, double fade) {
    double sum = 0.0;
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        double y = x;
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
            const std::size_t lane = (*places_)[i][k] + static_cast<std::size_t>(channel);
            BiquadState st{lanes_.s1[lane], lanes_.s2[lane]};
            y = tick(cascades_[i][k], st, y);
            lanes_.s1[lane] = st.s1;
            lanes_.s2[lane] = st.s2;
        }
        sum += y * weights_[i];
    }
    if (fade == 0.0) return x;
    return (sum - x) * fade + x;
}

void CutFilter::ramp_weights(std::int64_t target_slope, double step) {
    // weights_[i] += (t - weights_[i]) x step, on the copy in both lanes that process() reads
    const F64x2 h = splat(step);
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        const F64x2 t = splat(static_cast<std::int64_t>(i) == target_slope ? 1.0 : 0.0);
        weight_lanes_[i] = weight_lanes_[i] + (t - weight_lanes_[i]) * h;
        weights_[i] = lane0(weight_lanes_[i]);
    }
}

namespace {

// Finite values keep their bits; NaN and the infinities (all exponent bits set) become zero.
void zero_non_finite(std::array<double, CUT_LANES>& values) {
    constexpr std::uint64_t EXPONENT = 0x7ff0000000000000u;
    for (double& v : values)
        if ((std::bit_cast<std::uint64_t>(v) & EXPONENT) == EXPONENT) v = 0.0;
}

}  // namespace

void CutFilter::clear_non_finite() {
    zero_non_finite(lanes_.s1);
    zero_non_finite(lanes_.s2);
}

bool CutFilter::set_path(CutPath path) {
    if (!cut_path_supported(path)) return false;
    if (path == path_) return true;
    const CutLanes old = lanes_;
    const CutPlaces& from = *places_;
    path_ = path;
    places_ = &cut_places(path);
    lanes_ = CutLanes{};
    lanes_.b0.fill(1.0);
    place_coefficients();
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
            for (std::size_t ch = 0; ch < 2; ++ch) {
                lanes_.s1[(*places_)[i][k] + ch] = old.s1[from[i][k] + ch];
                lanes_.s2[(*places_)[i][k] + ch] = old.s2[from[i][k] + ch];
            }
        }
    }
    return true;
}

BiquadState CutFilter::state(int channel, std::size_t cascade, std::size_t section) const {
    const std::size_t lane = (*places_)[cascade][section] + static_cast<std::size_t>(channel);
    return {lanes_.s1[lane], lanes_.s2[lane]};
}

}  // namespace orvella
