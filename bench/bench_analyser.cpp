// BM_AnalyseSpectrum  one analyse_spectrum call on a full ring (two 4096-point FFTs, 96 bands)
// (BM_PluginProcess lives in bench_engine, beside the engine it is measured against.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "spectrum/analyse_spectrum.h"

namespace {

using namespace orvella;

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

BENCHMARK(BM_AnalyseSpectrum);

}  // namespace
