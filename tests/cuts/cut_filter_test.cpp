#include "cuts/cut_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "filters/response.h"

namespace orvella {
namespace {

constexpr double FS = 48000.0;

// A deterministic, broadband test signal.
double signal(int n) {
    return 0.6 * std::sin(0.013 * n) + 0.3 * std::sin(0.9 * n + 0.2) + 0.1 * std::sin(2.7 * n);
}

TEST(CutFilter, FreshAndResetState) {
    CutFilter f;
    EXPECT_EQ(f.weights(), (CutFilter::Weights{1.0, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(f.cascades()[4][7], Biquad{});
    EXPECT_EQ(f.process(0, 0.25, 1.0), 0.25);  // identity sections

    f.design(FS, 300.0, PassKind::high_pass);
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
    f.design(44100.0, 21000.0, PassKind::low_pass);
    const Corner c = corner(19845.0, 44100.0);
    for (std::size_t i = 0; i < CUT_SLOPE_COUNT; ++i) {
        const std::size_t n = CASCADE_SECTIONS[i];
        for (std::size_t k = 0; k < n; ++k)
            EXPECT_EQ(f.cascades()[i][k], design_pass(c.c, c.s, butterworth_q(n, k), PassKind::low_pass))
                << i << k;
        for (std::size_t k = n; k < MAX_CASCADE_SECTIONS; ++k)
            EXPECT_EQ(f.cascades()[i][k], Biquad{}) << i << k;
    }
}

TEST(CutFilter, FadeZeroPassesExactlyWhileTheCascadesStayWarm) {
    CutFilter faded, engaged;
    for (CutFilter* f : {&faded, &engaged}) {
        f->reset(2);
        f->design(FS, 2000.0, PassKind::low_pass);
    }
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
        f.design(FS, 150.0, PassKind::high_pass);
        const auto i = static_cast<std::size_t>(slope);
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
        f->design(FS, 80.0, PassKind::high_pass);
    }
    // a slope crossfade and a partial fade exercise every weight and the blend
    const double fades[] = {1.0, 0.37, 0.0, 1.0};
    for (int n = 0; n < 4000; ++n) {
        if (n % 40 == 0) {
            scalar.ramp_weights(4, 1.0 / 30.0);
            pair.ramp_weights(4, 1.0 / 30.0);
        }
        const double fade = fades[(n / 1000) % 4];
        const double l = signal(n), r = -0.5 * signal(n + 17);
        const double yl = scalar.process(0, l, fade);
        const double yr = scalar.process(1, r, fade);
        const F64x2 y = pair.process(f64x2(l, r), fade);
        ASSERT_EQ(lane0(y), yl) << n;
        ASSERT_EQ(lane1(y), yr) << n;
    }
}

TEST(CutFilter, WeightRampMovesLinearlyAndKeepsTheSumAtOne) {
    CutFilter f;
    f.reset(0);
    for (std::uint64_t left = 100; left > 0; --left) {
        f.ramp_weights(4, 1.0 / static_cast<double>(left));
        double sum = 0.0;
        for (const double w : f.weights()) sum += w;
        EXPECT_NEAR(sum, 1.0, 1e-12);
        EXPECT_NEAR(f.weights()[4], static_cast<double>(101 - left) / 100.0, 1e-12);
    }
    EXPECT_NEAR(f.weights()[0], 0.0, 1e-15);
    EXPECT_NEAR(f.weights()[4], 1.0, 1e-15);
}

TEST(CutFilter, MeasuredMagnitudeMatchesTheAnalyticBlend) {
    struct Case {
        PassKind kind;
        std::int64_t slope;
        double cutoff, freq, fade;
    };
    for (const Case c :
         {Case{PassKind::high_pass, 0, 1000.0, 500.0, 1.0}, Case{PassKind::high_pass, 4, 1000.0, 800.0, 0.6},
          Case{PassKind::low_pass, 2, 3000.0, 3000.0, 1.0},
          Case{PassKind::low_pass, 3, 3000.0, 4500.0, 0.25}}) {
        CutFilter f;
        f.reset(c.slope);
        f.design(FS, c.cutoff, c.kind);
        const double w = 2.0 * std::numbers::pi * c.freq / FS;
        double in_phase = 0.0, quadrature = 0.0;
        const int settle = 48000, len = 96000;  // whole periods of both test frequencies
        for (int n = 0; n < settle + len; ++n) {
            const double y = f.process(0, std::sin(w * n), c.fade);
            if (n >= settle) {
                in_phase += y * std::sin(w * n);
                quadrature += y * std::cos(w * n);
            }
        }
        const double measured = 2.0 * std::hypot(in_phase, quadrature) / len;
        EXPECT_NEAR(measured, cut_magnitude(FS, c.cutoff, c.freq, c.kind, c.slope, c.fade), 1e-4) << c.freq;
    }
}

}  // namespace
}  // namespace orvella
