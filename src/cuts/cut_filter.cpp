#include "cuts/cut_filter.h"

#include <bit>
#include <cstdint>

namespace orvella {

CutFilter::CutFilter() : path_(default_cut_path()), places_(&cut_places(path_)) {
    lanes_.b0.fill(1.0);  // identity sections, also in the lanes no section uses
}

CutFilter::Weights CutFilter::one_hot(std::int64_t slope_index) {
    Weights w{};
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
        w[i] = static_cast<std::int64_t>(i) == slope_index ? 1.0 : 0.0;
    return w;
}

void CutFilter::reset(std::int64_t slope_index) {
    weights_ = one_hot(slope_index);
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) weight_lanes_[i] = splat(weights_[i]);
    one_hot_ = slope_index;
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
    // Weights already one-hot on the target would stay as they are: t - w = 0 and w + 0 = w.
    if (target_slope == one_hot_) return;
    // weights_[i] += (t - weights_[i]) x step, on the copy in both lanes that process() reads
    const F64x2 h = splat(step);
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        const F64x2 t = splat(static_cast<std::int64_t>(i) == target_slope ? 1.0 : 0.0);
        weight_lanes_[i] = weight_lanes_[i] + (t - weight_lanes_[i]) * h;
        weights_[i] = lane0(weight_lanes_[i]);
    }
    one_hot_ = weights_ == one_hot(target_slope) ? target_slope : -1;
}

namespace {

constexpr std::uint64_t EXPONENT = 0x7ff0000000000000u;  // all set: NaN or an infinity

// Adding one to the exponent field carries into the sign bit only when the field is all ones, so
// one OR over the sums says whether any value is non-finite: a loop of integer adds and ORs that
// the compiler runs two or more lanes wide.
bool any_non_finite(const std::array<double, CUT_LANES>& values) {
    std::uint64_t carries = 0;
    for (const double v : values)
        carries |= (std::bit_cast<std::uint64_t>(v) & EXPONENT) + 0x0010000000000000u;
    return (carries >> 63) != 0;
}

// Finite values keep their bits; NaN and the infinities become zero.
void zero_non_finite(std::array<double, CUT_LANES>& values) {
    for (double& v : values)
        if ((std::bit_cast<std::uint64_t>(v) & EXPONENT) == EXPONENT) v = 0.0;
}

}  // namespace

void CutFilter::clear_non_finite() {
    if (!any_non_finite(lanes_.s1) && !any_non_finite(lanes_.s2))
        return;  // the usual case, looked at cheaply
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
