#include "tone/tone_engine.h"

#include <algorithm>
#include <cmath>

namespace orvella {

namespace {

void glide(double& value, double target, double step) {
    value += (target - value) * step;
}

}  // namespace

ToneEngine::ToneEngine() : rng_(seed_rng()) {
    for (StereoBiquad& s : tone_lanes_) s = stereo_biquad(Biquad{});
}

void ToneEngine::reset(double sample_rate, const BlockSettings& settings) {
    sample_rate_ = sample_rate;
    current_ = settings;
    target_ = settings;
    ramp_remaining_ = 0;
    design_counter_ = 0;
    tone_state_.fill(StereoBiquadState{});
    tolerance_ = {};
    tolerance_target_ = {};
    sat_prev_ = {};
    sat_cache_ = {};
    low_cut_filter_.reset(settings.low_slope);
    high_cut_filter_.reset(settings.high_slope);
    redesign();
}

void ToneEngine::update(const BlockSettings& settings) {
    if (settings == target_) return;
    redraw_tolerances(
        rng_, tolerance_target_, ToneTolerance{-target_.tilt_db, target_.tilt_db, target_.bass_db},
        ToneTolerance{-settings.tilt_db, settings.tilt_db, settings.bass_db}, settings.analog_amount > 0.5);
    target_ = settings;
    // At least one frame (a NaN rate gives one too); the cap only keeps an absurd rate from
    // overflowing the conversion.
    const double frames = RAMP_SECONDS * sample_rate_;
    ramp_remaining_ = frames >= 1.0 ? static_cast<std::uint64_t>(std::min(frames, 1e15)) : 1u;
}

StereoFrame ToneEngine::process_frame(float left, float right) {
    if (ramp_remaining_ > 0) {
        const double h = 1.0 / static_cast<double>(ramp_remaining_);
        glide(current_.tilt_db, target_.tilt_db, h);
        glide(current_.pivot_hz, target_.pivot_hz, h);
        glide(current_.bass_db, target_.bass_db, h);
        glide(current_.tilt_q, target_.tilt_q, h);
        glide(current_.bass_q, target_.bass_q, h);
        glide(current_.low_cut_hz, target_.low_cut_hz, h);
        glide(current_.high_cut_hz, target_.high_cut_hz, h);
        glide(current_.volume_db, target_.volume_db, h);
        glide(current_.eq_mix, target_.eq_mix, h);
        glide(current_.analog_amount, target_.analog_amount, h);
        glide(current_.saturation_amount, target_.saturation_amount, h);
        for (std::size_t ch = 0; ch < 2; ++ch)
            for (std::size_t k = 0; k < 3; ++k) glide(tolerance_[ch][k], tolerance_target_[ch][k], h);
        low_cut_filter_.ramp_weights(target_.low_slope, h);
        high_cut_filter_.ramp_weights(target_.high_slope, h);
        --ramp_remaining_;
        if (ramp_remaining_ == 0 || design_counter_ == 0) redesign();
    }
    design_counter_ = (design_counter_ + 1) % DESIGN_INTERVAL;

    const F64x2 x = f64x2(left, right);
    F64x2 v = tone_frame(x);
    v = low_cut_filter_.process(v, low_cut_fade(current_.low_cut_hz));
    v = high_cut_filter_.process(v, high_cut_fade(current_.high_cut_hz));
    return finish_frame(v, x);
}

F64x2 ToneEngine::tone_frame(F64x2 x) {
    const double a = current_.analog_amount;
    if (a > 0.0) {
        // Each channel draws from its own generator, one value before each tone section and one
        // after the last; drawing a channel's four up front leaves its stream order unchanged.
        std::array<double, 4> noise_l, noise_r;
        for (double& n : noise_l) n = analog_noise(rng_[0], a);
        for (double& n : noise_r) n = analog_noise(rng_[1], a);
        F64x2 v = x + f64x2(noise_l[0], noise_r[0]);
        for (std::size_t s = 0; s < 3; ++s)
            v = tick(tone_lanes_[s], tone_state_[s], v) + f64x2(noise_l[s + 1], noise_r[s + 1]);
        return v;
    }
    return tick_series<3>(tone_lanes_.data(), tone_state_.data(), x);
}

StereoFrame ToneEngine::finish_frame(F64x2 v, F64x2 x) {
    const F64x2 wet = saturate(sat_prev_, sat_cache_, v, current_.saturation_amount);
    const F64x2 out = (wet * splat(output_gain_) - x) * splat(current_.eq_mix) + x;
    return StereoFrame{static_cast<float>(lane0(out)), static_cast<float>(lane1(out))};
}

void ToneEngine::process_block(const float* in_l, const float* in_r, float* out_l, float* out_r,
                               std::size_t n) {
    std::size_t i = 0;
    for (; i < n && ramp_remaining_ > 0; ++i) {
        const StereoFrame y = process_frame(in_l[i], in_r[i]);
        out_l[i] = y.left;
        out_r[i] = y.right;
    }
    if (n - i < 2 || low_cut_filter_.path() != high_cut_filter_.path()) {
        for (; i < n; ++i) {
            const StereoFrame y = process_frame(in_l[i], in_r[i]);
            out_l[i] = y.left;
            out_r[i] = y.right;
        }
        return;
    }
    // Settled for the rest of the block: nothing changes from frame to frame but the memories.
    switch (low_cut_filter_.path()) {
        case CutPath::avx512:
            settled_avx512(in_l + i, in_r + i, out_l + i, out_r + i, n - i);
            break;
        case CutPath::avx2:
            settled_avx2(in_l + i, in_r + i, out_l + i, out_r + i, n - i);
            break;
        case CutPath::sse2:
            settled_sse2(in_l + i, in_r + i, out_l + i, out_r + i, n - i);
            break;
    }
}

// Frames in a software pipeline: frame i's tone sections and low cut run beside frame i - 1's high
// cut. Each frame still takes every step in its own order (so every bit is as process_frame makes
// it), but the two halves are independent, and with their vector steps interleaved the processor
// works on two dependency chains at once. The saturation stage and the output follow for a few
// dozen frames at a time: its library calls would otherwise break up the filter loop (every value
// live across a call is spilled), and in a loop of their own the calls of successive frames overlap.
// n >= 2.
template <class Runner>
[[gnu::always_inline]] inline void ToneEngine::settled_run(const float* in_l, const float* in_r, float* out_l,
                                                           float* out_r, std::size_t n) {
    CutFilter& low = low_cut_filter_;
    CutFilter& high = high_cut_filter_;
    const double low_fade = low_cut_fade(current_.low_cut_hz);
    const double high_fade = high_cut_fade(current_.high_cut_hz);
    constexpr std::size_t CHUNK = 32;
    std::array<F64x2, CHUNK> inputs, filtered;  // of the frames waiting for saturation and output
    std::size_t held = 0;
    F64x2 x_prev = f64x2(in_l[0], in_r[0]);
    F64x2 t = tone_frame(x_prev);
    F64x2 u_prev = CutFilter::blend(run_cut(Runner(low.packed(), low.weight_lanes(), t)), t, low_fade);
    for (std::size_t i = 1; i < n; ++i) {
        const F64x2 x = f64x2(in_l[i], in_r[i]);  // read before frame i - 1 is written: in place works
        t = tone_frame(x);
        Runner low_run(low.packed(), low.weight_lanes(), t);
        Runner high_run(high.packed(), high.weight_lanes(), u_prev);
        run_cut_pair(low_run, high_run);
        inputs[held] = x_prev;
        filtered[held] = CutFilter::blend(high_run.sum(), u_prev, high_fade);
        u_prev = CutFilter::blend(low_run.sum(), t, low_fade);
        x_prev = x;
        if (++held == CHUNK) {  // frames i - CHUNK to i - 1
            finish_frames(inputs.data(), filtered.data(), out_l + (i - CHUNK), out_r + (i - CHUNK), CHUNK);
            held = 0;
        }
    }
    inputs[held] = x_prev;
    filtered[held] =
        CutFilter::blend(run_cut(Runner(high.packed(), high.weight_lanes(), u_prev)), u_prev, high_fade);
    ++held;
    finish_frames(inputs.data(), filtered.data(), out_l + (n - held), out_r + (n - held), held);
    design_counter_ = (design_counter_ + n) % DESIGN_INTERVAL;
}

void ToneEngine::finish_frames(const F64x2* x, const F64x2* v, float* out_l, float* out_r,
                               std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
        const StereoFrame y = finish_frame(v[j], x[j]);
        out_l[j] = y.left;
        out_r[j] = y.right;
    }
}

void ToneEngine::settled_sse2(const float* in_l, const float* in_r, float* out_l, float* out_r,
                              std::size_t n) {
    settled_run<Sse2CutRunner>(in_l, in_r, out_l, out_r, n);
}

#if defined(ORVELLA_CUT_KERNELS_WIDE)
__attribute__((target("avx2"))) void ToneEngine::settled_avx2(const float* in_l, const float* in_r,
                                                              float* out_l, float* out_r, std::size_t n) {
    settled_run<Avx2CutRunner>(in_l, in_r, out_l, out_r, n);
}

__attribute__((target("avx512f"))) void ToneEngine::settled_avx512(const float* in_l, const float* in_r,
                                                                   float* out_l, float* out_r,
                                                                   std::size_t n) {
    settled_run<Avx512CutRunner>(in_l, in_r, out_l, out_r, n);
}
#else
// Never called: cut_path_supported offers only the two-lane path here.
void ToneEngine::settled_avx2(const float* in_l, const float* in_r, float* out_l, float* out_r,
                              std::size_t n) {
    settled_sse2(in_l, in_r, out_l, out_r, n);
}
void ToneEngine::settled_avx512(const float* in_l, const float* in_r, float* out_l, float* out_r,
                                std::size_t n) {
    settled_sse2(in_l, in_r, out_l, out_r, n);
}
#endif

void ToneEngine::clear_non_finite() {
    const auto finite_or_zero = [](double v) { return std::isfinite(v) ? v : 0.0; };
    for (StereoBiquadState& st : tone_state_) {
        st.s1 = f64x2(finite_or_zero(lane0(st.s1)), finite_or_zero(lane1(st.s1)));
        st.s2 = f64x2(finite_or_zero(lane0(st.s2)), finite_or_zero(lane1(st.s2)));
    }
    low_cut_filter_.clear_non_finite();
    high_cut_filter_.clear_non_finite();
    for (std::size_t ch = 0; ch < 2; ++ch) {
        // The saturation stage's memory is its last input; F of it is cached beside it.
        if (!std::isfinite(sat_prev_[ch]) || !std::isfinite(sat_cache_[ch].f_prev)) {
            sat_prev_[ch] = finite_or_zero(sat_prev_[ch]);
            sat_cache_[ch] = SaturationCache{};
        }
    }
}

void ToneEngine::redesign() {
    redesign_tone();
    low_cut_filter_.design(sample_rate_, current_.low_cut_hz, PassKind::high_pass);
    high_cut_filter_.design(sample_rate_, current_.high_cut_hz, PassKind::low_pass);
    if (!(current_.volume_db == gain_volume_db_)) {
        output_gain_ = std::pow(10.0, current_.volume_db / 20.0);
        gain_volume_db_ = current_.volume_db;
    }
}

void ToneEngine::redesign_tone() {
    const ToneInputs inputs{sample_rate_,     current_.pivot_hz, current_.tilt_db,       current_.tilt_q,
                            current_.bass_db, current_.bass_q,   current_.analog_amount, tolerance_};
    if (tone_designed_ && inputs == tone_inputs_) return;
    if (!tone_designed_ || inputs.sample_rate != tone_inputs_.sample_rate)
        bass_corner_ = corner(BASS_CORNER_HZ, sample_rate_);
    if (!tone_designed_ || inputs.sample_rate != tone_inputs_.sample_rate ||
        inputs.pivot_hz != tone_inputs_.pivot_hz)
        pivot_corner_ = corner(current_.pivot_hz, sample_rate_);
    tone_designed_ = true;
    tone_inputs_ = inputs;
    for (std::size_t ch = 0; ch < 2; ++ch)
        tone_sections_[ch] = design_tone_sections(current_, pivot_corner_, bass_corner_, tolerance_[ch]);
    for (std::size_t s = 0; s < 3; ++s)
        tone_lanes_[s] = stereo_biquad(tone_sections_[0][s], tone_sections_[1][s]);
}

}  // namespace orvella
