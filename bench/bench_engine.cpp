// Per-frame cost of the tone engine and of the plug-in's whole block over blocks of 512 stereo
// frames, all in one program so that their ratios come from one interleaved run.
//   BM_BiquadFloor          the 39 stereo section steps the engine's layout needs, nothing else:
//                           3 in series, then two sets of five parallel cascades (1, 2, 3, 4, 8),
//                           two lanes wide as the engine ran them before it had wider paths
//   BM_EngineSettled        every stage on (tilt, bass, both cuts at 96 dB/oct, Analog, 50 % saturation)
//   BM_EngineSettledNoSat   the same with saturation at 0
//   BM_EngineRamp           as Settled while Tilt alternates -3 / +3 dB every 960 frames
//   BM_PluginProcess        EqPlugin::process with the settings of BM_EngineSettled, on the same
//                           input: the two differ by the block driver, the ring pushes and the peak
//   BM_PluginProcessNoSat   the same with saturation at 0, beside BM_EngineSettledNoSat
//   BM_EngineClearNonFinite the per-block scan for non-finite filter memories, once per item
// The engine runs as the block driver runs it: process_block per block (split where a ramp's change
// arrives), the per-block scan after each block. Divide
// the reported time by 512 for nanoseconds per stereo frame. The cut cascades take the widest
// path the processor offers; ORVELLA_CUT_PATH=sse2|avx2|avx512 narrows it (see cut_path.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "cuts/cut_path.h"
#include "filters/filter_design.h"
#include "filters/stereo_biquad.h"
#include "plugin/eq_plugin.h"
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
        // As the block driver runs it: one process_block call per block, split where Tilt moves.
        int start = 0;
        while (start < BLOCK) {
            if (ramp && frame % 960 == 0) {
                s.tilt_db = s.tilt_db > 0.0 ? -3.0 : 3.0;
                engine.update(s);
            }
            const int end = ramp ? std::min<int>(BLOCK, start + static_cast<int>(960 - frame % 960)) : BLOCK;
            engine.process_block(&in.left[start], &in.right[start], &out_l[start], &out_r[start],
                                 static_cast<std::size_t>(end - start));
            frame += end - start;
            start = end;
        }
        engine.clear_non_finite();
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

// The plug-in set as all_stages(saturation) through its parameters.
void run_plugin(benchmark::State& state, float saturation_percent) {
    const Input in;
    EqPlugin plugin;
    EqParams& p = *plugin.params();
    p.tilt.set_plain(3.0f);
    p.pivot.set_plain(1500.0f);
    p.bass.set_plain(4.0f);
    p.low_cut.set_plain(60.0f);
    p.high_cut.set_plain(12000.0f);
    p.low_slope.set_plain(4.0f);
    p.high_slope.set_plain(4.0f);
    p.analog.set_plain(1.0f);
    p.saturation.set_plain(saturation_percent);
    plugin.initialise(static_cast<float>(FS));
    plugin.reset();
    std::array<float, BLOCK> l{}, r{};
    std::array<float*, 2> channels{l.data(), r.data()};
    for (int warm = 0; warm < 4; ++warm) {
        l = in.left;
        r = in.right;
        plugin.process(channels, BLOCK);
    }
    for (auto _ : state) {
        l = in.left;  // in place: a fresh copy of the input for every block
        r = in.right;
        plugin.process(channels, BLOCK);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BLOCK);
    state.counters["realtime_x_48k"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK / FS, benchmark::Counter::kIsRate);
}

void BM_PluginProcess(benchmark::State& state) {
    run_plugin(state, 50.0f);
}
void BM_PluginProcessNoSat(benchmark::State& state) {
    run_plugin(state, 0.0f);
}

void BM_EngineClearNonFinite(benchmark::State& state) {
    const Input in;
    ToneEngine engine;
    engine.reset(FS, all_stages(0.5));
    for (int n = 0; n < BLOCK; ++n) engine.process_frame(in.left[n], in.right[n]);
    for (auto _ : state) {
        engine.clear_non_finite();
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_BiquadFloor);
BENCHMARK(BM_EngineSettled);
BENCHMARK(BM_EngineSettledNoSat);
BENCHMARK(BM_EngineRamp);
BENCHMARK(BM_PluginProcess);
BENCHMARK(BM_PluginProcessNoSat);
BENCHMARK(BM_EngineClearNonFinite);

// Which path the cut cascades took, in the run's context.
const bool context_added = [] {
    benchmark::AddCustomContext("cut_path", std::string(cut_path_name(default_cut_path())));
    return true;
}();

}  // namespace
