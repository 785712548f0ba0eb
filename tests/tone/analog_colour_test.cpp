/*
 * Pins the random draws and the redrawing of tolerances to exact numbers. Expected values come
 * from the formula itself or from a second generator started in the same state. Drawing advances
 * the caller's state, so the tests check where the state ends up as well as the values.
 */
#include "tone/analog_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvella {
namespace {

TEST(NextUniform, IsTheTopOfTheFortyEightBitState) {
    for (const std::uint64_t s0 :
         {std::uint64_t{0}, std::uint64_t{1}, SEED_COUNTER_START, ~std::uint64_t{0}}) {
        std::uint64_t s = s0;
        // The product wraps at 2^64, a multiple of 2^48, so the remainder stays right even for the
        // all-ones seed.
        const std::uint64_t expected_state = (s0 * 0x5DEECE66Dull + 11u) % (std::uint64_t{1} << 48);
        const double u = next_uniform(s);
        EXPECT_EQ(s, expected_state);
        // Dropping 16 of 48 bits leaves 32, which a double holds exactly; the largest draw is 1 -
        // 2^-32.
        EXPECT_EQ(u, std::ldexp(static_cast<double>(expected_state >> 16), -32));
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    std::uint64_t zero = 0;
    EXPECT_EQ(next_uniform(zero), 0.0);  // state 11: below 2^16, so the draw is 0
}

TEST(AnalogNoise, ScalesTheCentredDrawByAmount) {
    std::uint64_t a = 12345, b = 12345;
    double peak = 0.0;
    for (int i = 0; i < 10000; ++i) {
        const double u = next_uniform(b);
        const double n = analog_noise(a, 0.5);
        EXPECT_EQ(n, (u - 0.5) * 1e-5 * 0.5);
        peak = std::max(peak, std::fabs(n));
    }
    EXPECT_LE(peak, 2.5e-6);
    // Passing 2.4e-6 takes a draw within 0.02 of either end, about 4% of draws, so 10000 are
    // plenty.
    EXPECT_GT(peak, 2.4e-6);
}

// Compares the seeds with each other, since earlier calls also move the counter.
TEST(SeedRng, SuccessiveSeedsStepTheSharedCounter) {
    const ChannelRng first = seed_rng();
    const ChannelRng second = seed_rng();
    EXPECT_EQ(first[1], first[0] ^ RIGHT_SEED_XOR);
    EXPECT_EQ(second[0], first[0] + SEED_STEP);
    EXPECT_EQ(second[1], second[0] ^ RIGHT_SEED_XOR);
}

struct RedrawFixture : ::testing::Test {
    ChannelRng rng{0x1234, 0x5678};
    ChannelTolerance target{{{0.01, -0.02, 0.03}, {-0.01, 0.02, -0.03}}};
    // A tilt move changes entries 0 and 1 in opposite directions; bass is entry 2 alone.
    static ToneTolerance triple(double tilt, double bass) { return {-tilt, tilt, bass}; }
};

TEST_F(RedrawFixture, TiltMoveWithAnalogOnDrawsFreshTargetsPerChannel) {
    ChannelRng expected_rng = rng;
    std::array<std::array<double, 2>, 2> expected{};
    for (std::size_t ch = 0; ch < 2; ++ch)
        for (double& e : expected[ch]) e = (next_uniform(expected_rng[ch]) - 0.5) * 0.08;

    // Tilt moves by 0.5 while the targets are at most 0.02, well past the 0.08 limit for clearing.
    redraw_tolerances(rng, target, triple(1.0, 2.0), triple(1.5, 2.0), true);
    EXPECT_EQ(rng, expected_rng);  // two draws per channel, channel 0 from rng[0]
    for (std::size_t ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(target[ch][0], expected[ch][0]);
        EXPECT_EQ(target[ch][1], expected[ch][1]);
        EXPECT_GE(target[ch][0], -0.04);
        EXPECT_LT(target[ch][0], 0.04);
    }
    EXPECT_EQ(target[0][2], 0.03);  // bass did not move
    EXPECT_EQ(target[1][2], -0.03);
}

TEST_F(RedrawFixture, SmallMovesClearAndAnalogOffZeroesOnlyChangedEntries) {
    struct Case {
        ToneTolerance old_triple, new_triple;
        bool analog_on;
        ChannelTolerance expected;
    };
    const Case cases[] = {
        // 0.01 dB tilt step: |d - target| <= 0.08, targets cleared, no draw
        {triple(1.0, 2.0), triple(1.01, 2.0), true, {{{0.0, 0.0, 0.03}, {0.0, 0.0, -0.03}}}},
        // analog off: moved entries go to 0, bass keeps its target
        {triple(1.0, 2.0), triple(4.0, 2.0), false, {{{0.0, 0.0, 0.03}, {0.0, 0.0, -0.03}}}},
        {triple(1.0, 2.0), triple(1.0, -3.0), false, {{{0.01, -0.02, 0.0}, {-0.01, 0.02, 0.0}}}},
        // nothing moved (a change elsewhere): targets stay
        {triple(1.0, 2.0), triple(1.0, 2.0), true, {{{0.01, -0.02, 0.03}, {-0.01, 0.02, -0.03}}}},
    };
    for (const Case& c : cases) {
        ChannelRng r = rng;
        ChannelTolerance t = target;
        redraw_tolerances(r, t, c.old_triple, c.new_triple, c.analog_on);
        EXPECT_EQ(t, c.expected);
        // No case may consume a draw.
        EXPECT_EQ(r, rng);
    }
}

// NaN is unequal even to itself, so an unchanged NaN bass counts as moved and is zeroed with
// analog off; the equal tilt keeps its target.
TEST_F(RedrawFixture, NanCountsAsAChange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    redraw_tolerances(rng, target, triple(1.0, nan), triple(1.0, nan), false);
    EXPECT_EQ(target[0][2], 0.0);
    EXPECT_EQ(target[1][2], 0.0);
    EXPECT_EQ(target[0][1], -0.02);
}

}  // namespace
}  // namespace orvella
