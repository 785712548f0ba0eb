/*
 * Feeds CutFilter a deterministic signal sample by sample and checks its outputs, section memories
 * and slope weights against a reference: a second filter, a cascade ticked by hand or an analytic
 * magnitude. Filters that are compared get the same reset and design calls first and then see the
 * same samples in step, because each output depends on the memories left by earlier ones. Vector
 * paths must reproduce the bits of the one-channel process call, so those comparisons are exact,
 * and tolerances appear where rounding or a measurement comes in. The parameterised tests run once
 * for each entry of ALL_CUT_PATHS and skip a path that is not supported here.
 */
#include "cuts/cut_filter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "filters/response.h"

namespace orvella {
namespace {

constexpr double FS = 48000.0;

// A deterministic, broadband test signal.
double signal(int n) {
    // The amplitudes 0.6, 0.3 and 0.1 add up to 1, so no sample exceeds 1 in magnitude. At 48 kHz
    // the three sines lie near 99 Hz, 6.9 kHz and 20.6 kHz.
    return 0.6 * std::sin(0.013 * n) + 0.3 * std::sin(0.9 * n + 0.2) + 0.1 * std::sin(2.7 * n);
}

TEST(CutFilter, FreshAndResetState) {
    CutFilter f;
    EXPECT_EQ(f.weights(), (CutFilter::Weights{1.0, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(f.cascades()[4][7], Biquad{});
    EXPECT_EQ(f.process(0, 0.25, 1.0), 0.25);  // identity sections

    // Channel 1 is run first so that reset has used memories to clear. Reset must zero the
    // memories and put the whole weight on slope 3, yet keep the designed coefficients, which is
    // why they are copied beforehand.
    f.design(FS, 300.0, PassKind::HighPass);
    for (int n = 0; n < 100; ++n) f.process(1, signal(n), 1.0);
    const CutFilter::Cascades designed = f.cascades();
    f.reset(3);
    EXPECT_EQ(f.weights(), (CutFilter::Weights{0.0, 0.0, 0.0, 1.0, 0.0}));
    EXPECT_EQ(f.cascades(), designed);
    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
            for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) EXPECT_EQ(f.state(ch, i, k), BiquadState{});
}

TEST(CutFilter, DesignsEveryCascadeAtTheLimitedCorner) {
    CutFilter f;
    f.design(44100.0, 21000.0, PassKind::LowPass);
    // The requested 21000 Hz lies above 0.45 x 44100 = 19845 Hz, so the design has to come out as
    // if 19845 Hz had been asked for.
    const Corner c = corner(19845.0, 44100.0);
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        const std::size_t n = CASCADE_SECTIONS[i];
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_EQ(f.cascades()[i][k], design_pass(c.c, c.s, butterworth_q(n, k), PassKind::LowPass))
                << i << k;
        // Sections past a cascade's own count must stay at the identity default.
        for (std::size_t k = n; k < MAX_CASCADE_SECTIONS; ++k)
            EXPECT_EQ(f.cascades()[i][k], Biquad{}) << i << k;
    }
}

TEST(CutFilter, FadeZeroPassesExactlyWhileTheCascadesStayWarm) {
    CutFilter faded, engaged;
    for (CutFilter* f : {&faded, &engaged}) {
        f->reset(2);
        f->design(FS, 2000.0, PassKind::LowPass);
    }
    // At fade 0 the output must equal the input exactly, but the sections still have to run. If
    // they were skipped, the memories of the two filters would differ and the exact comparison
    // after sample 500 would fail.
    for (int n = 0; n < 500; ++n) {
        const double x = signal(n);
        EXPECT_EQ(faded.process(0, x, 0.0), x);
        engaged.process(0, x, 1.0);
    }
    // Switched in, the faded filter sounds exactly like one that was in all along: no start-up transient.
    for (int n = 500; n < 600; ++n)
        EXPECT_EQ(faded.process(0, signal(n), 1.0), engaged.process(0, signal(n), 1.0));
}

TEST(CutFilter, OneHotWeightsSelectASingleCascade) {
    for (std::int64_t slope = 0; slope < 5; ++slope) {
        CutFilter f;
        f.reset(slope);
        f.design(FS, 150.0, PassKind::HighPass);
        const auto i = static_cast<std::size_t>(slope);
        // The reference cascade starts from zero memories, as the filter does after reset, and
        // each section's output feeds the next. With a one-hot weight the other four cascades must
        // add nothing to the sum.
        std::array<BiquadState, MAX_CASCADE_SECTIONS> alone{};
        for (int n = 0; n < 300; ++n) {
            double y = signal(n);
            for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) y = tick(f.cascades()[i][k], alone[k], y);
            // (sum - x) x 1 + x rounds, so "equal" means to within an ulp or two
            ASSERT_NEAR(f.process(1, signal(n), 1.0), y, 1e-15) << slope << " at " << n;
        }
    }
}

TEST(CutFilter, StereoPathIsBitIdenticalToTheScalarPath) {
    CutFilter scalar, pair;
    for (CutFilter* f : {&scalar, &pair}) {
        f->reset(1);
        f->design(FS, 80.0, PassKind::HighPass);
    }
    // a slope crossfade and a partial fade exercise every weight and the blend
    const double fades[] = {1.0, 0.37, 0.0, 1.0};
    for (int n = 0; n < 4000; ++n) {
        if (n % 40 == 0) {
            // Each call covers 1/30 of the distance still left, so the weights approach slope 4
            // without arriving: after the 100 calls of this run about 3 % is still on slope 1. The
            // blend therefore stays fractional throughout.
            scalar.ramp_weights(4, 1.0 / 30.0);
            pair.ramp_weights(4, 1.0 / 30.0);
        }
        const double fade = fades[(n / 1000) % 4];
        // The right channel has another gain, sign and time offset than the left, so swapped lanes
        // or shared memories would show up as a mismatch.
        const double l = signal(n), r = -0.5 * signal(n + 17);
        const double yl = scalar.process(0, l, fade);
        const double yr = scalar.process(1, r, fade);
        const F64x2 y = pair.process(f64x2(l, r), fade);
        ASSERT_EQ(lane0(y), yl) << n;
        ASSERT_EQ(lane1(y), yr) << n;
    }
}

// The same input through the scalar path and through the two-lane vector of a filter on `path`:
// a corner that moves, slope crossfades, partial and zero fades, a stretch of silence where the
// memories decay through the floor, and signed zeros. Every sample and, at the end, every memory
// must have the scalar bits.
void expect_scalar_bits_on(CutPath path, PassKind kind, const std::vector<CutPath>& switch_to = {}) {
    CutFilter scalar, vector;
    // A failed ASSERT here leaves only this helper, not the calling test. Callers pass a path that
    // is supported, which the fixture's SetUp ensures.
    ASSERT_TRUE(vector.set_path(path));
    for (CutFilter* f : {&scalar, &vector}) {
        f->reset(3);
        f->design(FS, 300.0, kind);
    }
    const double fades[] = {1.0, 0.37, 0.0, 1.0, 1.0};
    for (int n = 0; n < 6000; ++n) {
        if (n % 500 == 0) {  // the corner glides in steps, as the engine's redesigns do
            // The integer division holds the corner for 500 samples at a time: 80 Hz, 128 Hz,
            // 204.8 Hz and so on, up to about 14 kHz at sample 5500.
            const double cutoff = 80.0 * std::pow(1.6, n / 500);
            scalar.design(FS, cutoff, kind);
            vector.design(FS, cutoff, kind);
        }
        if (n % 40 == 0 && n < 2400) {  // a crossfade to another slope and back
            const std::int64_t to = n < 1200 ? 4 : 0;
            // The divisor counts down from 30 to 1 and then starts over, so it is never zero. The
            // step of 1 at sample 1160 completes the move to slope 4, and the one at 2360
            // completes the move back to slope 0.
            const double step = 1.0 / static_cast<double>(30 - (n / 40) % 30);
            scalar.ramp_weights(to, step);
            vector.ramp_weights(to, step);
        }
        // The first switch comes at sample 0 and replaces the path set above; later ones hit a
        // filter whose memories are in use. A path that stored them differently without converting
        // would break the bit comparison below.
        if (!switch_to.empty() && n % 250 == 0) {
            ASSERT_TRUE(vector.set_path(switch_to[static_cast<std::size_t>(n / 250) % switch_to.size()]));
        }
        const bool silent = n >= 4000 && n < 5800;  // long enough for 1e-25 to be reached
        const double l = silent ? (n % 2 == 0 ? 0.0 : -0.0) : signal(n);
        const double r = silent ? -0.0 : -0.5 * signal(n + 17) + 1e-300;
        // Each fade lasts 700 samples and the list starts over at 3500. The silence therefore also
        // meets the partial fade, from 4200, and the zero fade, from 4900.
        const double fade = fades[(n / 700) % 5];
        const double yl = scalar.process(0, l, fade);
        const double yr = scalar.process(1, r, fade);
        const F64x2 y = vector.process(f64x2(l, r), fade);
        // The bits are compared because == treats 0.0 and -0.0 as equal, and would report two
        // identical NaNs as different.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(lane0(y)), std::bit_cast<std::uint64_t>(yl)) << "left, " << n;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(lane1(y)), std::bit_cast<std::uint64_t>(yr)) << "right, " << n;
        // Sample 5799 is the last silent one. The check has to happen here, since the signal
        // returns at 5800 and fills the memories again.
        if (n == 5799) {  // the silence brought memories to exactly zero through the floor
            EXPECT_EQ(scalar.state(0, 0, 0), BiquadState{});
            EXPECT_EQ(scalar.state(0, 4, 7), BiquadState{});
        }
    }
    for (int ch = 0; ch < 2; ++ch)
        for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
            for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
                const BiquadState a = scalar.state(ch, i, k), b = vector.state(ch, i, k);
                EXPECT_EQ(std::bit_cast<std::uint64_t>(a.s1), std::bit_cast<std::uint64_t>(b.s1));
                EXPECT_EQ(std::bit_cast<std::uint64_t>(a.s2), std::bit_cast<std::uint64_t>(b.s2));
            }
}

class CutFilterPath : public ::testing::TestWithParam<CutPath> {
  protected:
    // A skip in SetUp keeps the test body from running, so the bodies below may take it that
    // set_path accepts GetParam().
    void SetUp() override {
        if (!cut_path_supported(GetParam()))
            GTEST_SKIP() << "no " << cut_path_name(GetParam())
                         << " path here (this processor or this build lacks it)";
    }
};

TEST_P(CutFilterPath, GivesTheScalarBits) {
    for (const PassKind kind : {PassKind::HighPass, PassKind::LowPass}) {
        SCOPED_TRACE(kind == PassKind::HighPass ? "high-pass" : "low-pass");
        expect_scalar_bits_on(GetParam(), kind);
    }
}

TEST_P(CutFilterPath, ChangingPathMidStreamCarriesTheMemories) {
    std::vector<CutPath> others;
    for (const CutPath p : ALL_CUT_PATHS)
        if (cut_path_supported(p)) others.push_back(p);
    // The path under test is added a second time, so the rotation returns to it after the
    // supported ones. If it is the only one supported, the list holds it twice and the switches
    // change nothing.
    others.push_back(GetParam());
    expect_scalar_bits_on(GetParam(), PassKind::HighPass, others);
}

INSTANTIATE_TEST_SUITE_P(EachPath, CutFilterPath, ::testing::ValuesIn(ALL_CUT_PATHS),
                         [](const ::testing::TestParamInfo<CutPath>& path) {
                             // These names become part of the test names, so they must be unique
                             // and made of letters, digits and underscores only.
                             return std::string(cut_path_name(path.param));
                         });

TEST(CutPath, TheWidestOfferedOrTheOneAskedForIsTheDefault) {
    EXPECT_TRUE(cut_path_supported(CutPath::sse2));
    EXPECT_TRUE(cut_path_supported(default_cut_path()));
    EXPECT_EQ(CutFilter().path(), default_cut_path());
    // The environment variable overrides the choice of default. An unknown name fails the test,
    // while a known path that is not supported here only skips the rest.
    const char* asked = std::getenv("ORVELLA_CUT_PATH");
    if (asked != nullptr) {
        const auto path = parse_cut_path(asked);
        ASSERT_TRUE(path.has_value()) << asked;
        if (!cut_path_supported(*path)) GTEST_SKIP() << "this processor lacks the " << asked << " path";
        EXPECT_EQ(default_cut_path(), *path);
    } else {
        for (const CutPath p : ALL_CUT_PATHS)
            if (cut_path_supported(p)) {
                // The comparison goes by enumerator value, so CutPath has to list its paths from
                // narrowest to widest for this to mean the widest supported one.
                EXPECT_GE(static_cast<int>(default_cut_path()), static_cast<int>(p));
            }
    }
    for (const CutPath p : ALL_CUT_PATHS) EXPECT_EQ(parse_cut_path(cut_path_name(p)), p);
    EXPECT_EQ(parse_cut_path("avx"), std::nullopt);
}

// The build's list (ORVELLA_CUT_PATHS, which also names the suites' runs): a path on it is offered
// wherever the processor has it, a path off it never.
TEST(CutPath, TheBuildOffersThePathsOnItsList) {
    // The commas at both ends make the search match whole names only. With a list of sse2,avx2 the
    // text becomes ,sse2,avx2, and a name that is merely part of an entry is not found.
    const std::string list = std::string(",") + ORVELLA_CUT_PATHS + ",";
    for (const CutPath p : ALL_CUT_PATHS) {
        const std::string name(cut_path_name(p));
        SCOPED_TRACE(name);
        if (list.find("," + name + ",") == std::string::npos) {
            EXPECT_FALSE(cut_path_supported(p));
            continue;
        }
#if defined(__x86_64__) && defined(__GNUC__)
        // SSE2 belongs to every x86-64 processor and needs no query; the other two are asked for
        // at run time.
        const bool processor_has = p == CutPath::sse2   ? true
                                   : p == CutPath::avx2 ? __builtin_cpu_supports("avx2") != 0
                                                        : __builtin_cpu_supports("avx512f") != 0;
        EXPECT_EQ(cut_path_supported(p), processor_has);
#else
        // In other builds sse2 alone is expected, even if the list names more.
        EXPECT_EQ(cut_path_supported(p), p == CutPath::sse2);
#endif
    }
}

TEST(CutPath, AnUnsupportedPathIsRefused) {
    for (const CutPath p : ALL_CUT_PATHS) {
        if (cut_path_supported(p)) continue;
        CutFilter f;
        const CutPath before = f.path();
        EXPECT_FALSE(f.set_path(p));
        EXPECT_EQ(f.path(), before);
        EXPECT_FALSE(set_default_cut_path(p));
    }
    // The default is shared by the whole process, so it is put back at the end; otherwise the test
    // of the default path could fail when run after this one.
    const CutPath before = default_cut_path();
    EXPECT_TRUE(set_default_cut_path(CutPath::sse2));
    EXPECT_EQ(CutFilter().path(), CutPath::sse2);
    EXPECT_TRUE(set_default_cut_path(before));
}

// A NaN or an infinity poisons the memories it reaches; clearing sets exactly those to zero, so
// the channel that never saw one keeps its bits and the other one filters finite input again.
TEST_P(CutFilterPath, ClearingNonFiniteMemoriesTouchesNothingElse) {
    for (const double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        CutFilter poisoned, clean;
        for (CutFilter* f : {&poisoned, &clean}) {
            ASSERT_TRUE(f->set_path(GetParam()));
            f->reset(4);
            f->design(FS, 500.0, PassKind::LowPass);
        }
        for (int n = 0; n < 300; ++n) {
            // One bad sample enters, on the left at 100. From 101 on the input is finite again, so
            // a non-finite left output can only come from the memories.
            const double l = n == 100 ? bad : signal(n), r = signal(n + 5);
            const F64x2 p = poisoned.process(f64x2(l, r), 1.0);
            const F64x2 c = clean.process(f64x2(signal(n), r), 1.0);
            ASSERT_EQ(lane1(p), lane1(c)) << n;
            if (n > 100) {
                ASSERT_FALSE(std::isfinite(lane0(p))) << n;
            }
        }
        // Finite memories are left alone: a clean filter is unchanged by the clearing.
        CutFilter copy = clean;
        clean.clear_non_finite();
        poisoned.clear_non_finite();
        for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i)
            for (std::size_t k = 0; k < CASCADE_SECTIONS[i]; ++k) {
                EXPECT_EQ(clean.state(0, i, k), copy.state(0, i, k));
                EXPECT_EQ(poisoned.state(1, i, k), clean.state(1, i, k));
                EXPECT_TRUE(std::isfinite(poisoned.state(0, i, k).s1) &&
                            std::isfinite(poisoned.state(0, i, k).s2));
            }
        // The sample count goes on from 300 so that both filters stay in step. The right channel
        // must still match bit for bit in value, and the left must give finite output from its
        // cleared memories.
        for (int n = 300; n < 400; ++n) {
            const F64x2 p = poisoned.process(f64x2(signal(n), signal(n + 5)), 1.0);
            ASSERT_TRUE(std::isfinite(lane0(p))) << n;
            ASSERT_EQ(lane1(p), lane1(clean.process(f64x2(signal(n), signal(n + 5)), 1.0))) << n;
        }
    }
}

TEST(CutFilter, WeightRampMovesLinearlyAndKeepsTheSumAtOne) {
    CutFilter f;
    f.reset(0);
    for (std::uint64_t left = 100; left > 0; --left) {
        // A step of 1/left of the remaining distance gives a straight line: 1/100 of 1 is 0.01,
        // then 1/99 of 0.99 is again 0.01, and the last step of 1 covers what is left.
        f.ramp_weights(4, 1.0 / static_cast<double>(left));
        double sum = 0.0;
        for (const double w : f.weights()) sum += w;
        EXPECT_NEAR(sum, 1.0, 1e-12);
        EXPECT_NEAR(f.weights()[4], static_cast<double>(101 - left) / 100.0, 1e-12);
    }
    EXPECT_NEAR(f.weights()[0], 0.0, 1e-15);
    EXPECT_NEAR(f.weights()[4], 1.0, 1e-15);

    // Sent back midway to where it came from, the ramp glides back and ends exactly one-hot.
    f.reset(0);
    // Ten steps of a hundred-step ramp leave 0.1 on slope 4. The ten steps back then take 0.01
    // each: 0.09 after the first, 0 after the last.
    for (int n = 0; n < 10; ++n) f.ramp_weights(4, 1.0 / static_cast<double>(100 - n));
    const double midway = f.weights()[4];
    EXPECT_NEAR(midway, 0.1, 1e-12);
    for (std::uint64_t left = 10; left > 0; --left) {
        f.ramp_weights(0, 1.0 / static_cast<double>(left));
        EXPECT_NEAR(f.weights()[4], midway * static_cast<double>(left - 1) / 10.0, 1e-12);
    }
    EXPECT_EQ(f.weights(), (CutFilter::Weights{1.0, 0.0, 0.0, 0.0, 0.0}));
    // Held one-hot, further steps towards the same slope change nothing.
    f.ramp_weights(0, 0.5);
    EXPECT_EQ(f.weights(), (CutFilter::Weights{1.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST(CutFilter, MeasuredMagnitudeMatchesTheAnalyticBlend) {
    struct Case {
        PassKind kind;
        std::int64_t slope;
        double cutoff, freq, fade;
    };
    for (const Case c :
         {Case{PassKind::HighPass, 0, 1000.0, 500.0, 1.0}, Case{PassKind::HighPass, 4, 1000.0, 800.0, 0.6},
          Case{PassKind::LowPass, 2, 3000.0, 3000.0, 1.0},
          Case{PassKind::LowPass, 3, 3000.0, 4500.0, 0.25}}) {
        CutFilter f;
        f.reset(c.slope);
        f.design(FS, c.cutoff, c.kind);
        const double w = 2.0 * std::numbers::pi * c.freq / FS;
        double in_phase = 0.0, quadrature = 0.0;
        // The first second is left out of the sums so that the start-up transient does not count.
        const int settle = 48000, len = 96000;  // whole periods of both test frequencies
        for (int n = 0; n < settle + len; ++n) {
            const double y = f.process(0, std::sin(w * n), c.fade);
            if (n >= settle) {
                in_phase += y * std::sin(w * n);
                quadrature += y * std::cos(w * n);
            }
        }
        // Over whole periods the sum of sin² is len / 2, so an amplitude of 0.5 in phase sums to
        // 24000 and 2 x 24000 / 96000 gives 0.5 back. Taking hypot of both sums makes the result
        // independent of the phase shift, which matters because a partial fade mixes the input
        // with a phase-shifted copy.
        const double measured = 2.0 * std::hypot(in_phase, quadrature) / len;
        EXPECT_NEAR(measured, cut_magnitude(FS, c.cutoff, c.freq, c.kind, c.slope, c.fade), 1e-4) << c.freq;
    }
}

}  // namespace
}  // namespace orvella
