// Counts heap allocations made by the engine while it processes; sanitizer builds replace the
// allocator themselves, so the count is only taken in plain builds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "support/allocation_counter.h"
#include "tone/tone_engine.h"

namespace orvella {
namespace {

TEST(ToneEngineRealTime, NoAllocationWhileUpdatingAndProcessing) {
    if (!test::ALLOCATIONS_COUNTED) GTEST_SKIP() << "the sanitizer owns the allocator";
    auto engine = std::make_unique<ToneEngine>();
    BlockSettings s;
    s.analog_amount = 1.0;
    s.saturation_amount = 0.4;
    s.low_cut_hz = 60.0;
    engine->reset(48000.0, s);
    float sum = 0.0f;
    {
        const test::AllocationCount allocations;
        for (int block = 0; block < 40; ++block) {
            s.tilt_db = (block % 3) - 1.0;
            s.low_slope = block % 5;
            s.eq_mix = (block % 7) == 0 ? 0.0 : 1.0;
            engine->update(s);
            for (int n = 0; n < 256; ++n)
                sum += engine->process_frame(0.25f * static_cast<float>(n % 7), -0.1f).left;
        }
        EXPECT_EQ(allocations.count(), 0);
        // the counter does see allocations
        auto probe = std::make_unique<int>(1);
        EXPECT_GT(allocations.count(), 0);
    }
    EXPECT_TRUE(std::isfinite(sum));
}

}  // namespace
}  // namespace orvella
