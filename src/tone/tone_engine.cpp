#include "tone/tone_engine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

[[gnu::always_inline]] inline void ToneEngine::ramp_step() {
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

StereoFrame ToneEngine::process_frame(float left, float right) {
    if (ramp_remaining_ > 0) ramp_step();
    design_counter_ = (design_counter_ + 1) % DESIGN_INTERVAL;

    const F64x2 x = f64x2(left, right);
    F64x2 v = tone_frame(x);
    v = low_cut_filter_.process(v, low_cut_fade(current_.low_cut_hz));
    v = high_cut_filter_.process(v, high_cut_fade(current_.high_cut_hz));
    return finish_frame(v, x, FrameScalars{current_.saturation_amount, output_gain_, current_.eq_mix});
}

F64x2 ToneEngine::tone_frame(F64x2 x) {
    const double a = current_.analog_amount;
    if (a > 0.0) {
        // Each channel draws from its own generator, one value before each tone section and one
        // after the last; drawing a channel's four up front leaves its stream order unchanged.
        // analog_noise's (u - 0.5) x 1e-5 x a then runs on both channels' draws at once.
        std::array<F64x2, 4> noise;
        for (F64x2& n : noise) {
            const double u_l = next_uniform(rng_[0]);
            n = f64x2(u_l, next_uniform(rng_[1]));
        }
        for (F64x2& n : noise) n = (n - splat(0.5)) * splat(1e-5) * splat(a);
        F64x2 v = x + noise[0];
        for (std::size_t s = 0; s < 3; ++s) v = tick(tone_lanes_[s], tone_state_[s], v) + noise[s + 1];
        return v;
    }
    return tick_series<3>(tone_lanes_.data(), tone_state_.data(), x);
}

StereoFrame ToneEngine::finish_frame(F64x2 v, F64x2 x, const FrameScalars& f) {
    const F64x2 wet = saturate(sat_prev_, sat_cache_, v, f.saturation_amount);
    const F64x2 out = (wet * splat(f.output_gain) - x) * splat(f.eq_mix) + x;
    return StereoFrame{static_cast<float>(lane0(out)), static_cast<float>(lane1(out))};
}

void ToneEngine::process_block(const float* in_l, const float* in_r, float* out_l, float* out_r,
                               std::size_t n) {
    if (n == 0) return;
    if (low_cut_filter_.path() != high_cut_filter_.path()) {  // only a test mixes paths
        for (std::size_t i = 0; i < n; ++i) {
            const StereoFrame y = process_frame(in_l[i], in_r[i]);
            out_l[i] = y.left;
            out_r[i] = y.right;
        }
        return;
    }
    switch (low_cut_filter_.path()) {
        case CutPath::avx512:
            run_avx512(in_l, in_r, out_l, out_r, n);
            break;
        case CutPath::avx2:
            run_avx2(in_l, in_r, out_l, out_r, n);
            break;
        case CutPath::sse2:
            run_sse2(in_l, in_r, out_l, out_r, n);
            break;
    }
}

// Frames in a software pipeline: frame i's ramp step, tone sections and low cut run beside frame
// i - 1's high cut. Each frame still takes every step of process_frame in its own order, with its
// own coefficients, weights, fades and amounts, so every bit is as process_frame makes it; but the
// two halves are independent, and with their vector steps interleaved the processor works on two
// dependency chains at once. A redesign (every eighth frame of a ramp) would change the high cut's
// coefficients under frame i - 1, so that frame's high cut runs first, alone. The saturation stage
// and the output follow a few dozen frames later in a loop of their own: its library calls would
// otherwise break up the filter loop (every value live across a call is spilled), and in a loop of
// their own the calls of successive frames overlap.
template <class Runner>
[[gnu::always_inline]] inline void ToneEngine::run(const float* in_l, const float* in_r, float* out_l,
                                                   float* out_r, std::size_t n) {
    CutFilter& low = low_cut_filter_;
    CutFilter& high = high_cut_filter_;
    constexpr std::size_t CHUNK = 32;
    // Frames waiting for saturation and output, the first of them frame `first`.
    std::array<F64x2, CHUNK> inputs, filtered;
    std::array<FrameScalars, CHUNK> scalars;
    std::size_t held = 0, first = 0;
    const auto hold = [&](F64x2 x, F64x2 v, const FrameScalars& f) __attribute__((always_inline)) {
        inputs[held] = x;
        filtered[held] = v;
        scalars[held] = f;
        if (++held == CHUNK) {
            finish_frames(inputs.data(), filtered.data(), scalars.data(), out_l + first, out_r + first,
                          CHUNK);
            first += CHUNK;
            held = 0;
        }
    };
    // Frame i - 1, whose high cut is still to run: its input, low-cut output and what it needs.
    bool pending = false;
    F64x2 x_prev{}, u_prev{};
    double high_fade_prev = 0.0;
    FrameScalars scalars_prev{};
    CutWeightLanes high_weights_prev;  // when a ramp step has moved the weights since
    const CutWeightLanes* high_weights = &high.weight_lanes();
    // What the frames take from the settings; fixed once the ramp is over.
    double low_fade = 0.0, high_fade = 0.0;
    FrameScalars scalars_now{};
    const auto read_settings = [&]() __attribute__((always_inline)) {
        low_fade = low_cut_fade(current_.low_cut_hz);
        high_fade = high_cut_fade(current_.high_cut_hz);
        scalars_now = FrameScalars{current_.saturation_amount, output_gain_, current_.eq_mix};
    };
    // One frame; `ramping` says at compile time whether a ramp step comes first, so that the
    // settled loop carries no trace of the ramp's code.
    const auto frame = [&](std::size_t i, auto ramping) __attribute__((always_inline)) {
        const F64x2 x = f64x2(in_l[i], in_r[i]);  // read before frame i - 1 is written: in place works
        if constexpr (decltype(ramping)::value) {
            high_weights = &high.weight_lanes();
            if (pending && (ramp_remaining_ == 1 || design_counter_ == 0)) {  // this step redesigns
                hold(x_prev,
                     CutFilter::blend(run_cut(Runner(high.packed(), high.weight_lanes(), u_prev)), u_prev,
                                      high_fade_prev),
                     scalars_prev);
                pending = false;
            }
            high_weights_prev = high.weight_lanes();
            high_weights = &high_weights_prev;
            ramp_step();
            read_settings();
        } else {
            high_weights = &high.weight_lanes();
        }
        design_counter_ = (design_counter_ + 1) % DESIGN_INTERVAL;
        const F64x2 t = tone_frame(x);
        F64x2 u;
        if (pending) {
            Runner low_run(low.packed(), low.weight_lanes(), t);
            Runner high_run(high.packed(), *high_weights, u_prev);
            run_cut_pair(low_run, high_run);
            hold(x_prev, CutFilter::blend(high_run.sum(), u_prev, high_fade_prev), scalars_prev);
            u = CutFilter::blend(low_run.sum(), t, low_fade);
        } else {
            u = CutFilter::blend(run_cut(Runner(low.packed(), low.weight_lanes(), t)), t, low_fade);
        }
        pending = true;
        x_prev = x;
        u_prev = u;
        high_fade_prev = high_fade;
        scalars_prev = scalars_now;
    };
    std::size_t i = 0;
    for (; i < n && ramp_remaining_ > 0; ++i) frame(i, std::true_type{});
    read_settings();
    for (; i < n; ++i) frame(i, std::false_type{});
    hold(
        x_prev,
        CutFilter::blend(run_cut(Runner(high.packed(), high.weight_lanes(), u_prev)), u_prev, high_fade_prev),
        scalars_prev);
    finish_frames(inputs.data(), filtered.data(), scalars.data(), out_l + first, out_r + first, held);
}

void ToneEngine::finish_frames(const F64x2* x, const F64x2* v, const FrameScalars* f, float* out_l,
                               float* out_r, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
        const StereoFrame y = finish_frame(v[j], x[j], f[j]);
        out_l[j] = y.left;
        out_r[j] = y.right;
    }
}

void ToneEngine::run_sse2(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n) {
    run<Sse2CutRunner>(in_l, in_r, out_l, out_r, n);
}

#if defined(ORVELLA_CUT_KERNELS_WIDE)
__attribute__((target("avx2"))) void ToneEngine::run_avx2(const float* in_l, const float* in_r, float* out_l,
                                                          float* out_r, std::size_t n) {
    run<Avx2CutRunner>(in_l, in_r, out_l, out_r, n);
}

__attribute__((target("avx512f"))) void ToneEngine::run_avx512(const float* in_l, const float* in_r,
                                                               float* out_l, float* out_r, std::size_t n) {
    run<Avx512CutRunner>(in_l, in_r, out_l, out_r, n);
}
#else
// Never called: cut_path_supported offers only the two-lane path here.
void ToneEngine::run_avx2(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n) {
    run_sse2(in_l, in_r, out_l, out_r, n);
}
void ToneEngine::run_avx512(const float* in_l, const float* in_r, float* out_l, float* out_r, std::size_t n) {
    run_sse2(in_l, in_r, out_l, out_r, n);
}
#endif

void ToneEngine::clear_non_finite() {
    const auto finite_or_zero = [](double v) { return std::isfinite(v) ? v : 0.0; };
    // x 0.0 gives 0 for every finite x and NaN otherwise, so one sum says whether any is not.
    F64x2 probe = splat(0.0);
    for (const StereoBiquadState& st : tone_state_) probe = probe + st.s1 * splat(0.0) + st.s2 * splat(0.0);
    if (!(lane0(probe) == 0.0 && lane1(probe) == 0.0)) {
        for (StereoBiquadState& st : tone_state_) {
            st.s1 = f64x2(finite_or_zero(lane0(st.s1)), finite_or_zero(lane1(st.s1)));
            st.s2 = f64x2(finite_or_zero(lane0(st.s2)), finite_or_zero(lane1(st.s2)));
        }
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
    // Only sections whose own inputs moved are designed again (a Tilt ramp leaves the bass shelf
    // alone); the right channel takes the left one's section when their inputs agree (Analog off).
    std::array<bool, 3> moved{};
    for (std::size_t ch = 0; ch < 2; ++ch) {
        const std::array<double, 3> db = tone_section_db(current_, tolerance_[ch]);
        for (std::size_t sec = 0; sec < 3; ++sec) {
            const Corner& c = sec < 2 ? pivot_corner_ : bass_corner_;
            const SectionInputs key{db[sec], sec < 2 ? current_.tilt_q : current_.bass_q, c.c, c.s};
            if (tone_designed_ && key == section_inputs_[ch][sec]) continue;
            tone_sections_[ch][sec] = ch == 1 && key == section_inputs_[0][sec]
                                          ? tone_sections_[0][sec]
                                          : design_tone_section(sec, c, key.db, key.q);
            section_inputs_[ch][sec] = key;
            moved[sec] = true;
        }
    }
    tone_designed_ = true;
    tone_inputs_ = inputs;
    for (std::size_t sec = 0; sec < 3; ++sec)
        if (moved[sec]) tone_lanes_[sec] = stereo_biquad(tone_sections_[0][sec], tone_sections_[1][sec]);
}

}  // namespace orvella
