/*
 * Compares the calculated frequency response with closed-form filter values and with a section
 * that is actually run. response_db combines tilt, bass, both cuts and volume into one decibel
 * figure for a frequency; cut_magnitude covers a single faded cut, and section_response gives the
 * complex gain of one section. The complex value matters because a partial fade mixes dry and
 * filtered signals, phase included, before the magnitude is taken. The death test at the end fixes
 * the accepted slope range at 0 to 4.
 */
#include "filters/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "filters/biquad.h"
#include "filters/filter_design.h"

namespace orvella {
namespace {

constexpr double FS = 48000.0;

// The two shelves move in opposite directions and each has half its decibel gain at the pivot, so
// a tilt of 12 gives -6 + 6 = 0 dB there.
TEST(ResponseDb, TiltHingesAtThePivot) {
    BlockSettings s;
    s.pivot_hz = 900.0;
    for (const double tilt : {12.0, -12.0}) {
        s.tilt_db = tilt;
        EXPECT_NEAR(response_db(s, 20.0, FS), -tilt, 0.1);
        EXPECT_NEAR(response_db(s, 900.0, FS), 0.0, 1e-9);
        EXPECT_NEAR(response_db(s, 20000.0, FS), tilt, 0.1);
    }
}

TEST(ResponseDb, BassShelfReachesHalfGainAtThreeHundredHertz) {
    BlockSettings s;
    s.bass_db = 6.0;
    s.bass_q = 1.0 / std::numbers::sqrt2;
    EXPECT_NEAR(response_db(s, 20.0, FS), 6.0, 0.05);
    EXPECT_NEAR(response_db(s, 300.0, FS), 3.0, 1e-9);
    EXPECT_NEAR(response_db(s, 15000.0, FS), 0.0, 0.01);
}

TEST(ResponseDb, LowCutSlopes) {
    // One octave below the corner a Butterworth cut of order N loses 10 log10(1 + 2^(2N)) dB.
    // Order 2 gives 10 log10(17) = 12.3 and order 16 gives 96.3.
    const double at_50[] = {-12.3, -24.1, -36.1, -48.2, -96.3};
    BlockSettings s;
    s.low_cut_hz = 100.0;
    for (std::int64_t slope = 0; slope < 5; ++slope) {
        s.low_slope = slope;
        // The corner is the half-power point at each slope, and 10 log10(0.5) = -3.0103.
        EXPECT_NEAR(response_db(s, 100.0, FS), -3.0103, 1e-3) << slope;
        EXPECT_NEAR(response_db(s, 50.0, FS), at_50[slope], 0.05) << slope;
        // an octave above the corner the cut is nearly transparent, more so for steeper slopes
        EXPECT_GT(response_db(s, 200.0, FS), -1.0) << slope;
    }
}

TEST(ResponseDb, HighCutMirrorsTheLowCut) {
    BlockSettings s;
    s.high_cut_hz = 4000.0;
    s.high_slope = 3;
    EXPECT_NEAR(response_db(s, 4000.0, FS), -3.0103, 1e-3);
    // Slope index 3 is order 8, about 48 dB per octave, so the bound leaves a little room.
    EXPECT_LT(response_db(s, 8000.0, FS), -45.0);
    EXPECT_NEAR(response_db(s, 500.0, FS), 0.0, 1e-3);
}

TEST(ResponseDb, NeutralSettingsGiveTheVolumeEverywhere) {
    BlockSettings s;
    s.volume_db = -7.5;
    // 30000 Hz lies above half the sample rate; with neutral settings even that must return the
    // plain volume.
    for (const double f : {20.0, 300.0, 900.0, 5000.0, 20000.0, 30000.0})
        EXPECT_NEAR(response_db(s, f, FS), -7.5, 1e-9) << f;
}

TEST(ResponseDb, FloorKeepsTheLogarithmFinite) {
    BlockSettings s;
    s.low_cut_hz = 1000.0;
    s.low_slope = 4;
    // The volume is added after the floor is applied, so the result is -597 rather than -600.
    s.volume_db = 3.0;
    // At 0 Hz a high-pass removes everything: the floor gives -600 dB plus the volume.
    EXPECT_EQ(response_db(s, 0.0, FS), -600.0 + 3.0);
}

TEST(ResponseDb, IgnoresBypassAnalogAndSaturation) {
    BlockSettings plain;
    plain.tilt_db = 4.0;
    BlockSettings extra = plain;
    extra.eq_mix = 0.0;
    extra.analog_amount = 1.0;
    extra.saturation_amount = 1.0;
    // Exact equality is required: these three settings must not enter the calculation at all.
    for (const double f : {50.0, 2000.0}) EXPECT_EQ(response_db(plain, f, FS), response_db(extra, f, FS));
}

TEST(CutMagnitude, CornerIsMinusThreeDecibelsForEverySlope) {
    for (const PassKind kind : {PassKind::HighPass, PassKind::LowPass}) {
        for (std::int64_t slope = 0; slope < 5; ++slope) {
            EXPECT_NEAR(cut_magnitude(FS, 1234.0, 1234.0, kind, slope, 1.0), 1.0 / std::numbers::sqrt2,
                        1e-12);
            // A fade of zero bypasses the cut completely, even at its own corner.
            EXPECT_EQ(cut_magnitude(FS, 1234.0, 1234.0, kind, slope, 0.0), 1.0);
        }
    }
}

TEST(CutMagnitude, PartialFadeIsTheBlendOfDryAndFiltered) {
    // The faded cut is the magnitude of dry + fade x (filtered - dry), not a scaled filter magnitude.
    const double fade = 0.3;
    const Corner k = corner(5000.0, FS);
    const auto h = section_response(design_pass(k.c, k.s, butterworth_q(1, 0), PassKind::LowPass),
                                    2.0 * std::numbers::pi * 3000.0 / FS);
    // The blend is formed on complex values first; blending magnitudes would lose the phase shift
    // between the dry and filtered signals.
    const double expected = std::abs(1.0 + fade * (h - 1.0));
    EXPECT_NEAR(cut_magnitude(FS, 5000.0, 3000.0, PassKind::LowPass, 0, fade), expected, 1e-14);
    EXPECT_GT(std::abs(expected - std::abs(h)), 1e-3);  // the blend is not the plain filter
}

TEST(SectionResponse, MatchesTheMeasuredSteadyStateOfTheRunningSection) {
    const Corner k = corner(700.0, FS);
    // The shelf takes the square root of its linear gain, 10^(dB / 40), so this is a 9 dB shelf.
    const Biquad b = design_shelf_high(k.c, k.s, std::pow(10.0, 9.0 / 40.0), 1.3);
    const double f = 1500.0;
    const double w = 2.0 * std::numbers::pi * f / FS;
    BiquadState st;
    // Correlate over whole periods (32 samples each) after the transient has died away.
    double in_phase = 0.0, quadrature = 0.0;
    // 48000 / 1500 gives 32 samples per period, and 24000 settling samples are 750 whole periods,
    // so the measurement starts at phase zero.
    const int settle = 24000, periods = 500;
    for (int n = 0; n < settle + 32 * periods; ++n) {
        const double y = tick(b, st, std::sin(w * n));
        if (n >= settle) {
            in_phase += y * std::sin(w * n);
            quadrature += y * std::cos(w * n);
        }
    }
    // A squared sine averages one half, hence the factor 2; combining both sums with hypot makes
    // the result independent of the section's phase shift.
    const double amplitude = 2.0 * std::hypot(in_phase, quadrature) / (32.0 * periods);
    EXPECT_NEAR(amplitude, std::abs(section_response(b, w)), 1e-6);
}

}  // namespace
}  // namespace orvella

namespace orvella {
namespace {

TEST(CutMagnitudeDeathTest, SlopeOutsideTheScheduleStops) {
    // 5 and -1 are the nearest values outside the valid range. The empty pattern accepts whatever
    // message the dying process prints.
    EXPECT_DEATH(cut_magnitude(48000.0, 100.0, 50.0, PassKind::HighPass, 5, 1.0), "");
    EXPECT_DEATH(cut_magnitude(48000.0, 100.0, 50.0, PassKind::HighPass, -1, 1.0), "");
}

}  // namespace
}  // namespace orvella
