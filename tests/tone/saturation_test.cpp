#include "tone/saturation.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace orvella {
namespace {

double static_curve(double x, double amount) {
    const double k = 1.0 + 5.0 * amount;
    return (1.0 - amount) * x + amount * std::tanh(k * x) / k;
}

TEST(Saturate, ZeroAmountPassesExactlyButRemembersTheInput) {
    double prev = 0.0;
    for (const double x : {0.3, -1.7, 1e-300, -0.0, 12.0}) {
        const double y = saturate(prev, x, 0.0);
        EXPECT_EQ(std::signbit(y), std::signbit(x));
        EXPECT_EQ(y, x);
        EXPECT_EQ(prev, x);
    }
    // The first non-zero amount differentiates against the remembered 12.0, not against 0.
    double from_twelve = 12.0, from_zero = 0.0;
    const double y = saturate(prev, 0.4, 0.5);
    EXPECT_EQ(y, saturate(from_twelve, 0.4, 0.5));
    EXPECT_NE(y, saturate(from_zero, 0.4, 0.5));
}

TEST(Saturate, ConstantInputSettlesOnTheStaticCurve) {
    for (const double amount : {0.25, 0.5, 1.0}) {
        for (const double x : {-2.0, -0.3, 0.05, 1.0}) {
            double prev = 0.0;
            saturate(prev, x, amount);
            for (int i = 0; i < 3; ++i)
                EXPECT_DOUBLE_EQ(saturate(prev, x, amount), static_curve(x, amount)) << amount << " " << x;
        }
    }
    double prev = 1.0;
    EXPECT_NEAR(saturate(prev, 1.0, 1.0), std::tanh(6.0) / 6.0, 1e-15);
    EXPECT_NEAR(std::tanh(6.0) / 6.0, 0.166665, 1e-6);
}

TEST(Saturate, SlowSignalsFollowTheStaticCurveAndLargeStepsStayFinite) {
    double prev = 0.0;
    for (int n = 1; n < 2000; ++n) {
        const double x = 1.5 * std::sin(0.002 * n);
        const double y = saturate(prev, x, 0.7);
        EXPECT_NEAR(y, static_curve(x, 0.7), 2e-3) << n;
    }
    // a full-scale jump and huge values take the quotient path without overflow
    prev = -1e6;
    EXPECT_TRUE(std::isfinite(saturate(prev, 1e6, 1.0)));
    EXPECT_NEAR(saturate(prev, 1e6, 1.0), 1.0 / 6.0, 1e-6);  // held there: the wet part is limited to 1/k
}

TEST(Saturate, CachedVariantIsBitIdentical) {
    double p_plain = 0.0, p_cached = 0.0;
    SaturationCache cache;
    for (int n = 0; n < 20000; ++n) {
        // amount steps, holds, and returns to zero; the input has runs of constant samples
        const double amount = (n / 500) % 5 == 4 ? 0.0 : 0.1 * ((n / 1000) % 10) + 0.05 * ((n / 250) % 2);
        const double x = (n / 300) % 4 == 3 ? 0.25 : 1.3 * std::sin(0.05 * n) + 0.2 * std::sin(1.1 * n);
        ASSERT_EQ(saturate(p_plain, x, amount), saturate(p_cached, cache, x, amount)) << n;
    }
}

TEST(Saturate, StereoVariantIsBitIdenticalOnEachChannel) {
    std::array<double, 2> p_plain{}, p_stereo{};
    std::array<SaturationCache, 2> cache{};
    for (int n = 0; n < 20000; ++n) {
        // amount steps, holds and returns to zero; each channel has runs of constant samples of its
        // own, so one channel may take the midpoint while the other takes the quotient
        const double amount = (n / 500) % 5 == 4 ? 0.0 : 0.1 * ((n / 1000) % 10) + 0.05 * ((n / 250) % 2);
        const double l = (n / 300) % 4 == 3 ? 0.25 : 1.3 * std::sin(0.05 * n) + 0.2 * std::sin(1.1 * n);
        const double r = (n / 170) % 3 == 2 ? -0.5 : 0.9 * std::sin(0.007 * n) - 0.4 * std::sin(2.3 * n);
        const F64x2 y = saturate(p_stereo, cache, f64x2(l, r), amount);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(lane0(y)),
                  std::bit_cast<std::uint64_t>(saturate(p_plain[0], l, amount)))
            << n;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(lane1(y)),
                  std::bit_cast<std::uint64_t>(saturate(p_plain[1], r, amount)))
            << n;
    }
}

}  // namespace
}  // namespace orvella
