// Counts heap allocations made by the engine while it processes; sanitizer builds replace the
// allocator themselves, so the count is only taken in plain builds.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "tone/tone_engine.h"

namespace {
std::atomic<long> allocations{0};
}

#if !defined(ORVELLA_SANITIZED)
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace orvella {
namespace {

TEST(ToneEngineRealTime, NoAllocationWhileUpdatingAndProcessing) {
#if defined(ORVELLA_SANITIZED)
    GTEST_SKIP() << "the sanitizer owns the allocator";
#else
    auto engine = std::make_unique<ToneEngine>();
    BlockSettings s;
    s.analog_amount = 1.0;
    s.saturation_amount = 0.4;
    s.low_cut_hz = 60.0;
    engine->reset(48000.0, s);
    const long before = allocations.load();
    float sum = 0.0f;
    for (int block = 0; block < 40; ++block) {
        s.tilt_db = (block % 3) - 1.0;
        s.low_slope = block % 5;
        s.eq_mix = (block % 7) == 0 ? 0.0 : 1.0;
        engine->update(s);
        for (int n = 0; n < 256; ++n) sum += engine->process_frame(0.25f * static_cast<float>(n % 7), -0.1f).left;
    }
    EXPECT_EQ(allocations.load(), before);
    EXPECT_TRUE(std::isfinite(sum));
    // the counter does see allocations
    auto probe = std::make_unique<int>(1);
    EXPECT_GT(allocations.load(), before);
#endif
}

}  // namespace
}  // namespace orvella
