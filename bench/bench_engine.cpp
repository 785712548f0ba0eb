// Per-frame cost of the tone engine over blocks of 512 stereo frames.
//   BM_BiquadFloor         the 39 stereo section steps the engine's layout needs, nothing else:
//                          3 in series, then two sets of five parallel cascades (1, 2, 3, 4, 8)
//   BM_EngineSettled       every stage on (tilt, bass, both cuts at 96 dB/oct, Analog, 50 % saturation)
//   BM_EngineSettledNoSat  the same with saturation at 0
//   BM_EngineRamp          as Settled while Tilt alternates -3 / +3 dB every 960 frames
// Divide the reported time by 512 for nanoseconds per stereo frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>

#include "filters/filter_design.h"
#include "filters/stereo_biquad.h"
#include "tone/tone_engine.h"

namespace {

using namespace orvella;

constexpr int BLOCK = 512;
constexpr double FS = 48000.0;

struct Input {
    std::array<float, BLOCK> left{}, right{};
    Input() {
        std::uint64_t s = 42;
        for (int n = 0; n < BLOCK; ++n) {
            const double noise = next_uniform(s) - 0.5;
            left[n] = static_cast<float>(0.4 * std::sin(0.031 * n) + 0.2 * noise);
            right[n] = static_cast<float>(0.4 * std::sin(0.017 * n + 1.0) - 0.2 * noise);
        }
    }
};

void BM_BiquadFloor(benchmark::State& state) {
    const Input in;
    std::array<float, BLOCK> out_l{}, out_r{};
    const Corner shelf = corner(900.0, FS), cut = corner(100.0, FS);
    std::array<StereoBiquad, 3> tone{};
    for (StereoBiquad& t : tone)
        t = stereo_biquad(design_shelf_low(shelf.c, shelf.s, 1.2, 0.7),
                          design_shelf_low(shelf.c, shelf.s, 1.21, 0.7));
    std::array<StereoBiquad, 18> low{}, high{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k, ++at) {
            low[at] = stereo_biquad(
                design_pass(cut.c, cut.s, butterworth_q(CASCADE_SECTIONS[i], k), PassKind::high_pass));
            high[at] = stereo_biquad(
                design_pass(cut.c, cut.s, butterworth_q(CASCADE_SECTIONS[i], k), PassKind::low_pass));
        }
    std::array<StereoBiquadState, 3> tone_st{};
    std::array<StereoBiquadState, 18> low_st{}, high_st{};
    // the cascades' outputs are summed without weights: the least that joins them
    const auto cascades = [](const std::array<StereoBiquad, 18>& c, std::array<StereoBiquadState, 18>& st,
                             F64x2 x) {
        return tick_series<1>(&c[0], &st[0], x) + tick_series<2>(&c[1], &st[1], x) +
               tick_series<3>(&c[3], &st[3], x) + tick_series<4>(&c[6], &st[6], x) +
               tick_series<8>(&c[10], &st[10], x);
    };
    for (auto _ : state) {
        for (int n = 0; n < BLOCK; ++n) {
            F64x2 v = f64x2(in.left[n], in.right[n]);
            v = tick_series<3>(tone.data(), tone_st.data(), v);
            v = cascades(low, low_st, v);
            v = cascades(high, high_st, v);
            out_l[n] = static_cast<float>(lane0(v));
            out_r[n] = static_cast<float>(lane1(v));
        }
        benchmark::DoNotOptimize(out_l.data());
        benchmark::DoNotOptimize(out_r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK);
}

BlockSettings all_stages(double saturation) {
    BlockSettings s;
    s.tilt_db = 3.0;
    s.pivot_hz = 1500.0;
    s.bass_db = 4.0;
    s.low_cut_hz = 60.0;
    s.high_cut_hz = 12000.0;
    s.low_slope = 4;
    s.high_slope = 4;
    s.analog_amount = 1.0;
    s.saturation_amount = saturation;
    return s;
}

void run_engine(benchmark::State& state, double saturation, bool ramp) {
    const Input in;
    std::array<float, BLOCK> out_l{}, out_r{};
    ToneEngine engine;
    BlockSettings s = all_stages(saturation);
    engine.reset(FS, s);
    for (int n = 0; n < 4 * BLOCK; ++n) engine.process_frame(in.left[n % BLOCK], in.right[n % BLOCK]);
    long frame = 0;
    for (auto _ : state) {
        for (int n = 0; n < BLOCK; ++n, ++frame) {
            if (ramp && frame % 960 == 0) {
                s.tilt_db = s.tilt_db > 0.0 ? -3.0 : 3.0;
                engine.update(s);
            }
            const StereoFrame y = engine.process_frame(in.left[n], in.right[n]);
            out_l[n] = y.left;
            out_r[n] = y.right;
        }
        benchmark::DoNotOptimize(out_l.data());
        benchmark::DoNotOptimize(out_r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK);
}

void BM_EngineSettled(benchmark::State& state) {
    run_engine(state, 0.5, false);
}
void BM_EngineSettledNoSat(benchmark::State& state) {
    run_engine(state, 0.0, false);
}
void BM_EngineRamp(benchmark::State& state) {
    run_engine(state, 0.5, true);
}

BENCHMARK(BM_BiquadFloor);
BENCHMARK(BM_EngineSettled);
BENCHMARK(BM_EngineSettledNoSat);
BENCHMARK(BM_EngineRamp);

}  // namespace
