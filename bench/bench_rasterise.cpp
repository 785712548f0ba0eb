// BM_Rasterise: one redraw's rasterisation of the panel document, as the editor does it while
// audio plays (the text changes at every frame, the renderer options and their caches persist,
// and the previous frame's pixmap lends its storage).
//   scene 0: the default panel; scene 1: a busy one (knobs turned, a spectrum, bypass on, About box).
//   scale 1: 800 x 418; scale 2: 1600 x 836.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "editor/frame_renderer.h"
#include "panel/panel_scene.h"
#include "params/eq_params.h"

namespace {

using namespace orvella;

std::string panel_document(bool busy) {
    EqParams params;
    SpectrumBands bands{};
    bands.fill(SPECTRUM_FLOOR_DB);
    float peak = 0.0f;
    if (busy) {
        for (const char* setting :
             {"tilt=4.5", "pivot=1500", "q=1.3", "bass=-3.5", "bass_q=0.4", "low_cut=120", "high_cut=8000",
              "volume=-6", "saturation=35", "low_slope=2", "high_slope=4"}) {
            const std::string_view text(setting);
            const auto equals = text.find('=');
            Param& param = *params.find(text.substr(0, equals));
            param.set_normalised(param.text_to_normalised(text.substr(equals + 1)).value());
        }
        params.bypass.set_plain(1.0f);
        params.analog.set_plain(1.0f);
        // A pink-ish spectrum with some ripple, like music.
        for (std::size_t j = 0; j < bands.size(); ++j) {
            bands[j] = static_cast<float>(-20.0 - 0.35 * static_cast<double>(j) +
                                          6.0 * std::sin(static_cast<double>(j) * 0.7));
        }
        peak = 0.5f;
    }
    std::string document;
    build_frame_svg(document, params, peak, 48000.0, bands, busy);
    return document;
}

void BM_Rasterise(benchmark::State& state) {
    const bool busy = state.range(0) != 0;
    const auto scale = static_cast<std::uint32_t>(state.range(1));
    const std::string document = panel_document(busy);
    RendererOptions options = build_render_options();
    std::optional<Pixmap> frame;
    for (auto _ : state) {
        frame = rasterise(document, 800 * scale, 418 * scale, options, std::move(frame));
        benchmark::DoNotOptimize(frame);
    }
    if (!frame) state.SkipWithError("the panel document did not rasterise");
    state.SetLabel(std::string(busy ? "busy" : "default") + " x" + std::to_string(scale));
}
BENCHMARK(BM_Rasterise)
    ->ArgNames({"busy", "scale"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
