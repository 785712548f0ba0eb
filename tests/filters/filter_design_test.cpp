/*
 * Checks the arithmetic that turns settings into second-order filter sections, and the recursion
 * that runs them. A corner frequency is first limited against the sample rate and reduced to a
 * cosine and sine; the design functions turn that pair into a Biquad, and tick runs it on one
 * sample at a time. The two memories in BiquadState carry the signal history from call to call, so
 * each signal path starts from its own zeroed state. The last test covers the step above this,
 * where block settings and tolerances become three tone sections.
 */
#include "filters/filter_design.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "filters/biquad.h"

namespace orvella {
namespace {

// With n sections the filter order is 2n, and pair k has Q = 1 / (2 cos((2k + 1) pi / 4n)). For n
// = 2 that gives 1 / (2 cos 22.5°) = 0.5412 and 1 / (2 cos 67.5°) = 1.3066.
TEST(ButterworthQ, MatchesThePolePairTableOfEveryCascade) {
    const std::vector<std::vector<double>> expected{
        {0.7071},
        {0.5412, 1.3066},
        {0.5176, 0.7071, 1.9319},
        {0.5098, 0.6013, 0.9000, 2.5629},
        {0.5024, 0.5225, 0.5669, 0.6468, 0.7882, 1.0607, 1.7224, 5.1011},
    };
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        // Fatal on mismatch, because the inner loop indexes the expected row by this count.
        ASSERT_EQ(expected[i].size(), CASCADE_SECTIONS[i]);
        for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
            // The table has four decimals, so half a unit of the last one is the tolerance.
            EXPECT_NEAR(butterworth_q(CASCADE_SECTIONS[i], k), expected[i][k], 5e-5) << i << "/" << k;
            EXPECT_EQ(cascade_q_table()[i][k], butterworth_q(CASCADE_SECTIONS[i], k));
        }
    }
}

TEST(CutFades, OffPositionsAndLinearBlend) {
    struct Case {
        double hz, low, high;
    };
    // The low cut fades in over 20 to 21 Hz, so 20.25 gives 0.25; the high cut fades out over the
    // last 100 Hz, so 21950 gives 50 / 100 = 0.5.
    for (const Case c :
         {Case{20.0, 0.0, 1.0}, Case{20.25, 0.25, 1.0}, Case{21.0, 1.0, 1.0}, Case{1000.0, 1.0, 1.0},
          Case{21900.0, 1.0, 1.0}, Case{21950.0, 1.0, 0.5}, Case{22000.0, 1.0, 0.0}}) {
        EXPECT_EQ(low_cut_fade(c.hz), c.low) << c.hz;
        EXPECT_EQ(high_cut_fade(c.hz), c.high) << c.hz;
    }
}

TEST(Corner, LimitedToFortyFivePercentOfTheRate) {
    const auto w0 = [](const Corner& k) { return std::atan2(k.s, k.c); };
    const double two_pi = 2.0 * std::acos(-1.0);
    EXPECT_NEAR(w0(corner(4000.0, 44100.0)), two_pi * 4000.0 / 44100.0, 1e-12);
    // 45 percent of 8000 is 3600, below the requested 4000, so the limit wins.
    EXPECT_NEAR(w0(corner(4000.0, 8000.0)), two_pi * 3600.0 / 8000.0, 1e-12);
    EXPECT_NEAR(w0(corner(21000.0, 44100.0)), two_pi * 19845.0 / 44100.0, 1e-12);
    // The limit here is 300.15 Hz and 300 passes untouched; at a rate of 666 it drops to 299.7 and
    // takes over.
    EXPECT_NEAR(w0(corner(BASS_CORNER_HZ, 667.0)), two_pi * 300.0 / 667.0, 1e-12);
    EXPECT_NEAR(w0(corner(BASS_CORNER_HZ, 666.0)), two_pi * 0.45, 1e-12);
    // A NaN request falls back to the limit instead of poisoning the design.
    EXPECT_NEAR(w0(corner(std::nan(""), 48000.0)), two_pi * 0.45, 1e-12);
}

TEST(Shelves, ZeroGainShelfHasEqualNumeratorAndDenominator) {
    const Corner k = corner(900.0, 48000.0);
    for (const Biquad& b : {design_shelf_low(k.c, k.s, 1.0, 0.7), design_shelf_high(k.c, k.s, 1.0, 2.0)}) {
        EXPECT_EQ(b.b0, 1.0);
        EXPECT_EQ(b.b1, b.a1);
        EXPECT_EQ(b.b2, b.a2);
        BiquadState st;
        for (const double x : {0.5, -0.25, 1.0, 0.0, 0.125}) EXPECT_DOUBLE_EQ(tick(b, st, x), x);
    }
}

TEST(Tick, TransposedDirectFormAndFloor) {
    // The fields run a1, a2, b0, b1, b2, feedback first.
    const Biquad c{0.5, 0.25, 2.0, 3.0, 4.0};
    BiquadState st{1.0, 2.0};
    // y = 2*1 + 1 = 3; s1 = 3*1 - 0.5*3 + 2 = 3.5; s2 = 4*1 - 0.25*3 = 3.25
    EXPECT_EQ(tick(c, st, 1.0), 3.0);
    EXPECT_EQ(st, (BiquadState{3.5, 3.25}));

    // Memories that land below 1e-25 become exactly zero, each on its own.
    const Biquad pass_through{0.0, 0.0, 1.0, 0.0, 0.0};
    // The output is the old first memory and is not floored; the old second memory, 2e-25, moves
    // into first place and survives because it lies above the floor.
    BiquadState small{9e-26, 2e-25};
    EXPECT_EQ(tick(pass_through, small, 0.0), 9e-26);
    EXPECT_EQ(small, (BiquadState{2e-25, 0.0}));
}

TEST(Tick, ZerosBringASettlingSectionToExactlyZero) {
    const Corner k = corner(1000.0, 48000.0);
    const Biquad lp = design_pass(k.c, k.s, 0.7071, PassKind::LowPass);
    BiquadState st;
    tick(lp, st, 1.0);
    int frames = 0;
    // The frame cap ends the loop even if the memories never reach zero.
    while ((st.s1 != 0.0 || st.s2 != 0.0) && frames < 100000) {
        tick(lp, st, 0.0);
        ++frames;
    }
    EXPECT_EQ(st, BiquadState{});
    EXPECT_LT(frames, 100000);
    EXPECT_EQ(tick(lp, st, 0.0), 0.0);
}

TEST(ToneSections, TolerancesScaleWithTheAnalogAmount) {
    BlockSettings s;
    s.tilt_db = 3.0;
    s.bass_db = -2.0;
    const ToneTolerance t{0.03, -0.02, 0.01};
    s.analog_amount = 0.0;
    EXPECT_EQ(design_tone_sections(s, 48000.0, t), design_tone_sections(s, 48000.0, ToneTolerance{}));
    s.analog_amount = 1.0;
    const ToneSections with = design_tone_sections(s, 48000.0, t);
    BlockSettings moved = s;
    moved.analog_amount = 0.0;
    // With tolerance 0.03 and tilt 3 the low shelf gain is 0.03 - 3 = -2.97, the same as a tilt of
    // 2.97 without tolerance. The high shelf adds its own: 3 - 0.02 = 2.98.
    moved.tilt_db = 3.0 - 0.03;  // low shelf gain is (t0 - tilt)
    EXPECT_DOUBLE_EQ(with[0].b0, design_tone_sections(moved, 48000.0, ToneTolerance{})[0].b0);
    moved.tilt_db = 3.0 - 0.02;
    EXPECT_DOUBLE_EQ(with[1].b0, design_tone_sections(moved, 48000.0, ToneTolerance{})[1].b0);
    moved.bass_db = -2.0 + 0.01;
    EXPECT_DOUBLE_EQ(with[2].b0, design_tone_sections(moved, 48000.0, ToneTolerance{})[2].b0);
}

}  // namespace
}  // namespace orvella
