// A redraw builds the frame's document into the editor's string without touching the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "document_support.h"
#include "panel/panel_scene.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

#ifndef ORVELLA_SANITIZED
void* operator new(std::size_t size) {
    if (counting.load()) allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace orvella {
namespace {

TEST(FrameAllocation, RebuildingIntoAWarmStringAllocatesNothing) {
#ifdef ORVELLA_SANITIZED
    GTEST_SKIP() << "the sanitizers replace operator new";
#else
    EqParams params;
    params.tilt.set_plain(5.0f);
    params.low_slope.set_plain(4.0f);
    params.low_cut.set_plain(100.0f);
    const SpectrumBands bands = test::silent_bands();
    std::string frame;
    build_frame_svg(frame, params, 0.2f, 48000.0, bands, true);  // first frame: storage and caches

    params.tilt.set_plain(-5.0f);
    counting = true;
    build_frame_svg(frame, params, 0.9f, 48000.0, bands, false);
    build_frame_svg(frame, params, 1.5f, 44100.0, bands, true);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_TRUE(frame.ends_with("</g></svg>"));
#endif
}

}  // namespace
}  // namespace orvella
