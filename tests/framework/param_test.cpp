// Behaviour of the parameter kinds that no single parameter of the equaliser shows on its own.
#include "framework/param.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/flush_to_zero.h"

namespace orvella {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(Param, NonFiniteInputIsRefusedAndChangesNothing) {
    FloatParam p{"x", "X", 1.0f, {0.0f, 10.0f}};
    ASSERT_TRUE(p.set_plain(4.0f));
    for (float bad : {NaN, INF, -INF}) {
        EXPECT_FALSE(p.set_normalised(bad));
        EXPECT_FALSE(p.set_plain(bad));
        EXPECT_FALSE(p.set_modulation(bad));
        EXPECT_FALSE(p.restored_plain(ParamValue{bad}).has_value());
        EXPECT_EQ(p.plain(), 4.0f);
        EXPECT_EQ(p.modulation(), 0.0f);
    }
}

TEST(Param, ModulationMovesTheCurrentValueButNotTheStoredOne) {
    FloatParam p{"x", "X", 0.0f, {-12.0f, 12.0f}, " dB"};
    ASSERT_TRUE(p.set_plain(3.0f));
    ASSERT_TRUE(p.set_modulation(0.25f));
    EXPECT_EQ(p.plain(), 9.0f);
    EXPECT_EQ(p.unmodulated_plain(), 3.0f);
    EXPECT_EQ(std::get<float>(p.value()), 3.0f);
    EXPECT_EQ(p.value_text(true), "9 dB");
    // The sum is clamped to the range.
    ASSERT_TRUE(p.set_modulation(5.0f));
    EXPECT_EQ(p.plain(), 12.0f);
    // A new base value keeps the offset.
    ASSERT_TRUE(p.set_normalised(0.0f));
    EXPECT_EQ(p.unmodulated_plain(), -12.0f);
    EXPECT_EQ(p.plain(), 12.0f);
    ASSERT_TRUE(p.set_modulation(0.0f));
    EXPECT_EQ(p.plain(), -12.0f);
}

TEST(Param, TypedValuesMustMatchTheKind) {
    FloatParam f{"f", "F", 0.0f, {0.0f, 1.0f}};
    IntParam i{"i", "I", 0, 0, 4};
    BoolParam b{"b", "B", false};
    EXPECT_FALSE(f.restored_plain(ParamValue{std::int32_t{1}}).has_value());
    EXPECT_FALSE(i.restored_plain(ParamValue{1.0f}).has_value());
    EXPECT_FALSE(b.restored_plain(ParamValue{1.0f}).has_value());
    EXPECT_EQ(i.restored_plain(ParamValue{std::int32_t{9}}), 4.0f);  // clamped into range
    EXPECT_EQ(b.restored_plain(ParamValue{true}), 1.0f);
}

TEST(FlushToZeroGuard, FlushesResultsOnlyWhileAlive) {
    volatile float tiny = 1e-38f;
    volatile float half = 0.5f;
    {
        FlushToZeroGuard guard;
        EXPECT_EQ(tiny * half, 0.0f);
        // Denormal inputs are not treated as zero: only results are flushed.
        volatile float denormal = 1e-40f;
        volatile float big = 1e20f;
        EXPECT_GT(denormal * big, 0.0f);
    }
    EXPECT_GT(tiny * half, 0.0f);
}

}  // namespace
}  // namespace orvella
