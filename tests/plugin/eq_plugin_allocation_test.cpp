// The audio side allocates nothing: every global allocation in this program is counted.
// Replacing operator new/delete (not malloc) keeps the sanitizer runtimes working; their own
// bookkeeping makes the count meaningless, so the sanitizer builds skip the check.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "plugin/eq_plugin.h"
#include "spectrum/analyse_spectrum.h"
#include "support/allocation_counter.h"

namespace orvella {
namespace {

TEST(EqPluginAllocation, ProcessAndAnalysisAllocateNothing) {
    if (!test::ALLOCATIONS_COUNTED) GTEST_SKIP() << "the sanitizer runtime allocates on its own";
    EqPlugin plugin;
    EqParams& p = *plugin.params();
    p.analog.set_plain(1.0f);
    p.saturation.set_plain(60.0f);
    p.low_cut.set_plain(120.0f);
    p.high_cut.set_plain(9000.0f);
    plugin.initialise(48000.0f);
    plugin.reset();

    constexpr std::size_t BLOCK = 512;
    std::vector<float> left(BLOCK), right(BLOCK);
    for (std::size_t i = 0; i < BLOCK; ++i) {
        left[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
        right[i] = -left[i];
    }
    std::array<float*, 2> stereo{left.data(), right.data()};
    std::array<float*, 1> mono{left.data()};
    (void)analyse_spectrum(*plugin.ring(), 48000.0);  // first call builds its constant window table

    const test::AllocationCount allocations;
    for (int b = 0; b < 400; ++b) {
        // Ramps (changes of every kind of parameter), mono and stereo blocks, a reset.
        if (b % 40 == 0) p.tilt.set_plain(static_cast<float>(b % 24) - 12.0f);
        if (b % 60 == 0) p.high_slope.set_plain(static_cast<float>((b / 60) % 5));
        if (b % 90 == 0) p.bypass.set_plain(static_cast<float>((b / 90) % 2));
        if (b == 200) plugin.reset();
        if (b % 3 == 0) {
            plugin.process(mono, BLOCK);
        } else {
            plugin.process(stereo, BLOCK);
        }
        if (b % 50 == 0) (void)analyse_spectrum(*plugin.ring(), 48000.0);
    }
    EXPECT_EQ(allocations.count(), 0);

    // The counter works: a vector allocates.
    std::vector<int> probe(3);
    EXPECT_GT(allocations.count(), 0);
}

}  // namespace
}  // namespace orvella
