// A redraw builds the frame's document into the editor's string without touching the heap.
#include <gtest/gtest.h>

#include <string>

#include "document_support.h"
#include "panel/panel_scene.h"
#include "support/allocation_counter.h"

namespace orvella {
namespace {

TEST(FrameAllocation, RebuildingIntoAWarmStringAllocatesNothing) {
    if (!test::ALLOCATIONS_COUNTED) GTEST_SKIP() << "the sanitizers replace operator new";
    EqParams params;
    params.tilt.set_plain(5.0f);
    params.low_slope.set_plain(4.0f);
    params.low_cut.set_plain(100.0f);
    const SpectrumBands bands = test::silent_bands();
    std::string frame;
    build_frame_svg(frame, params, 0.2f, 48000.0, bands, true);  // first frame: storage and caches

    params.tilt.set_plain(-5.0f);
    {
        const test::AllocationCount allocations;
        build_frame_svg(frame, params, 0.9f, 48000.0, bands, false);
        build_frame_svg(frame, params, 1.5f, 44100.0, bands, true);
        EXPECT_EQ(allocations.count(), 0);
    }
    EXPECT_TRUE(frame.ends_with("</g></svg>"));
}

}  // namespace
}  // namespace orvella
