// What an editor frame costs when nothing changes (the idle case: the cached pixmap is presented
// again), and the pixmap-to-window conversion on its own. A redraw runs at most every 33 ms, so
// the idle time per frame x 30 is the editor's share of a core.

#include <benchmark/benchmark.h>

#include "editor/editor_window.h"
#include "editor/frame_output.h"
#include "editor_fakes.h"

namespace orvella {
namespace {

void BM_IdleRedraw(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    test::FakeWindow window;
    window.surface_log->keep_presented = false;
    EditorWindow editor(window,
                        EditorShares{std::make_shared<EqParams>(), std::make_shared<OutputPeak>(),
                                     std::make_shared<SampleRateCell>(), std::make_shared<AnalyserRing>(),
                                     std::make_shared<AboutSignal>()},
                        std::make_shared<test::RecordingGui>(), scale);
    editor.render_frame();  // the one rasterisation
    for (auto _ : state) editor.render_frame();
    state.counters["presents"] = static_cast<double>(window.surface_log->presents);
}
BENCHMARK(BM_IdleRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_PresentPixmap(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(800 * state.range(0));
    const auto height = static_cast<std::uint32_t>(418 * state.range(0));
    test::FakeWindow window;
    window.surface_log->keep_presented = false;
    auto surface = create_surface(window, width, height);
    auto pixmap = Pixmap::allocate(width, height);
    for (auto _ : state) present_pixmap(surface.get(), width, height, *pixmap);
}
BENCHMARK(BM_PresentPixmap)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvella
