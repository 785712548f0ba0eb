#include "spectrum/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace orvella {
namespace {

TEST(FftForward, MatchesDirectTransform) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    FftBuffer x;
    for (auto& c : x) c = {dist(gen), dist(gen)};
    FftBuffer y = x;
    fft_forward(y);

    // Direct sum with exact twiddles, at a spread of bins (a full direct transform is slow).
    for (std::size_t k : {0u, 1u, 2u, 3u, 127u, 128u, 1000u, 2047u, 2048u, 2049u, 3071u, 4095u}) {
        long double re = 0, im = 0;
        for (std::size_t n = 0; n < FFT_SIZE; ++n) {
            const long double angle = -2.0L * 3.141592653589793238462643383279L *
                                      static_cast<long double>((k * n) % FFT_SIZE) /
                                      static_cast<long double>(FFT_SIZE);
            re += x[n].re * std::cos(angle) - x[n].im * std::sin(angle);
            im += x[n].re * std::sin(angle) + x[n].im * std::cos(angle);
        }
        EXPECT_NEAR(y[k].re, static_cast<double>(re), 1e-9) << "bin " << k;
        EXPECT_NEAR(y[k].im, static_cast<double>(im), 1e-9) << "bin " << k;
    }
}

TEST(FftForward, ImpulseAtOneGivesUnitCircleTwiddles) {
    // x = delta at n = 1: X[k] = e^(-2 pi i k / N); checks sign convention and no scaling.
    FftBuffer x{};
    x[1] = {1.0, 0.0};
    fft_forward(x);
    for (std::size_t k : {0u, 512u, 1024u, 2048u, 3072u}) {
        const double angle = -6.283185307179586 * static_cast<double>(k) / static_cast<double>(FFT_SIZE);
        EXPECT_NEAR(x[k].re, std::cos(angle), 1e-12) << k;
        EXPECT_NEAR(x[k].im, std::sin(angle), 1e-12) << k;
    }
}

}  // namespace
}  // namespace orvella
