// BM_AnalyseSpectrum  one analyse_spectrum call on a full ring (two 4096-point FFTs, 96 bands)
// BM_PluginProcess    EqPlugin::process over blocks of 512 stereo frames with every stage on
//                     (tilt, bass, both cuts at 96 dB/oct, Analog, 50 % saturation), the same
//                     settings as BM_EngineSettled, so the two differ by the block driver, the ring
//                     pushes and the peak. Items are frames: divide the time by 512 for one frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>

#include "plugin/eq_plugin.h"
#include "spectrum/analyse_spectrum.h"

namespace {

using namespace orvella;

constexpr std::size_t BLOCK = 512;

void BM_AnalyseSpectrum(benchmark::State& state) {
    auto ring = std::make_unique<AnalyserRing>();
    std::uint32_t s = 1;
    for (std::size_t i = 0; i < AnalyserRing::SIZE; ++i) {
        s = s * 1664525u + 1013904223u;
        const float x = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
        ring->push(x, 0.5f * x);
    }
    for (auto _ : state) {
        SpectrumBands bands = analyse_spectrum(*ring, 48000.0);
        benchmark::DoNotOptimize(bands.data());
        benchmark::ClobberMemory();
    }
}

void BM_PluginProcess(benchmark::State& state) {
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
    p.saturation.set_plain(50.0f);
    plugin.initialise(48000.0f);
    plugin.reset();

    std::array<float, BLOCK> in_l{}, in_r{};
    std::uint64_t s = 42;
    for (std::size_t n = 0; n < BLOCK; ++n) {
        s = s * 6364136223846793005u + 1442695040888963407u;
        const double noise = static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5;
        in_l[n] = static_cast<float>(0.4 * std::sin(0.031 * static_cast<double>(n)) + 0.2 * noise);
        in_r[n] = static_cast<float>(0.4 * std::sin(0.017 * static_cast<double>(n) + 1.0) - 0.2 * noise);
    }
    std::array<float, BLOCK> l{}, r{};
    std::array<float*, 2> channels{l.data(), r.data()};
    for (int warm = 0; warm < 4; ++warm) {
        l = in_l;
        r = in_r;
        plugin.process(channels, BLOCK);
    }
    for (auto _ : state) {
        l = in_l;  // in place: a fresh copy of the input for every block
        r = in_r;
        plugin.process(channels, BLOCK);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(BLOCK));
    state.counters["sizeof_EqPlugin"] = static_cast<double>(sizeof(EqPlugin));
    state.counters["realtime_x_48k"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(BLOCK) / 48000.0,
                           benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AnalyseSpectrum);
BENCHMARK(BM_PluginProcess);

}  // namespace
