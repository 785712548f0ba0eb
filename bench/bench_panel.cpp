// Cost of one editor frame's panel document, built into a reused string as the editor does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "panel/panel_scene.h"
#include "params/eq_params.h"
#include "spectrum/spectrum_bands.h"

namespace {

using namespace orvella;

void run(benchmark::State& state, const EqParams& params, float peak, const SpectrumBands& bands) {
    std::string document;
    for (auto _ : state) {
        build_frame_svg(document, params, peak, 48000.0, bands, false);
        benchmark::DoNotOptimize(document.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(document.size());
}

void BM_BuildPanel_Default(benchmark::State& state) {
    EqParams params;
    SpectrumBands bands{};
    bands.fill(SPECTRUM_FLOOR_DB);
    run(state, params, 0.0f, bands);
}
BENCHMARK(BM_BuildPanel_Default)->Name("BM_BuildPanel/default");

// Both cuts engaged at 96 dB/oct, tilt and bass set, and a spectrum on every band.
void BM_BuildPanel_Busy(benchmark::State& state) {
    EqParams params;
    params.tilt.set_plain(4.5f);
    params.pivot.set_plain(1200.0f);
    params.bass.set_plain(-3.5f);
    params.bass_q.set_plain(1.3f);
    params.low_cut.set_plain(80.0f);
    params.high_cut.set_plain(9000.0f);
    params.low_slope.set_plain(4.0f);
    params.high_slope.set_plain(4.0f);
    params.saturation.set_plain(35.0f);
    params.analog.set_plain(1.0f);
    SpectrumBands bands{};
    for (std::size_t i = 0; i < bands.size(); ++i) {
        bands[i] = static_cast<float>(-20.0 - 30.0 * std::fabs(std::sin(0.13 * static_cast<double>(i))));
    }
    run(state, params, 0.5f, bands);
}
BENCHMARK(BM_BuildPanel_Busy)->Name("BM_BuildPanel/busy");

}  // namespace
