#include "spectrum/analyse_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace orvella {
namespace {

constexpr double TWO_PI = 6.283185307179586;

struct Frame {
    float left;
    float right;
};

std::vector<Frame> sine(double hz, double sample_rate, std::size_t n, float left_amp, float right_amp) {
    std::vector<Frame> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = std::sin(TWO_PI * hz * static_cast<double>(i) / sample_rate);
        out[i] = {static_cast<float>(s * left_amp), static_cast<float>(s * right_amp)};
    }
    return out;
}

std::unique_ptr<AnalyserRing> ring_with(const std::vector<Frame>& frames) {
    auto ring = std::make_unique<AnalyserRing>();
    for (const Frame& f : frames) ring->push(f.left, f.right);
    return ring;
}

// Index of the band whose range holds this frequency.
std::size_t band_of(double hz) {
    std::size_t j = 0;
    while (j + 1 < SPECTRUM_BAND_COUNT && band_low_hz(j + 1) <= hz) ++j;
    return j;
}

bool all_floor(const SpectrumBands& b) {
    for (float v : b) {
        if (v != SPECTRUM_FLOOR_DB) return false;
    }
    return true;
}

TEST(AnalyseSpectrum, NeedsAFullWindowSinceCreationOrReset) {
    const auto tone = sine(1500.0, 48000.0, 8192, 1.0f, 1.0f);
    for (std::size_t pushed : {0u, 1u, 4095u}) {
        const auto ring = ring_with({tone.begin(), tone.begin() + static_cast<std::ptrdiff_t>(pushed)});
        EXPECT_TRUE(all_floor(analyse_spectrum(*ring, 48000.0))) << pushed << " frames";
    }
    const auto ring = ring_with({tone.begin(), tone.begin() + 4096});
    EXPECT_FALSE(all_floor(analyse_spectrum(*ring, 48000.0)));

    // After a reset the old frames are still in the slots, but the count says there is nothing yet.
    ring->reset();
    for (int i = 0; i < 4095; ++i)
        ring->push(tone[static_cast<std::size_t>(i)].left, tone[static_cast<std::size_t>(i)].right);
    EXPECT_TRUE(all_floor(analyse_spectrum(*ring, 48000.0)));
    ring->push(tone[4095].left, tone[4095].right);
    EXPECT_FALSE(all_floor(analyse_spectrum(*ring, 48000.0)));
}

TEST(AnalyseSpectrum, SilenceIsFloorEverywhere) {
    const auto ring = ring_with(std::vector<Frame>(5000, Frame{0.0f, 0.0f}));
    EXPECT_TRUE(all_floor(analyse_spectrum(*ring, 48000.0)));
}

TEST(AnalyseSpectrum, FullScaleBinCentredSineReadsZeroDbAndMinusThreeOnOneSide) {
    // 1500 Hz is bin 128 at 48 kHz.
    struct Case {
        float left_amp, right_amp;
        double expected_db;
    };
    for (const Case c : {Case{1.0f, 1.0f, 0.0}, Case{1.0f, 0.0f, -3.0103}, Case{0.0f, 1.0f, -3.0103},
                         Case{0.5f, 0.5f, -6.0206}}) {
        const auto ring = ring_with(sine(1500.0, 48000.0, 6000, c.left_amp, c.right_amp));
        const SpectrumBands bands = analyse_spectrum(*ring, 48000.0);
        const std::size_t j = band_of(1500.0);
        EXPECT_NEAR(bands[j], c.expected_db, 1e-3) << c.left_amp << "/" << c.right_amp;
        // Far from the tone the Hann window's leakage is far below the tone.
        EXPECT_LT(bands[band_of(100.0)], c.expected_db - 80.0);
        EXPECT_LT(bands[band_of(15000.0)], c.expected_db - 80.0);
        for (float v : bands) {
            EXPECT_GE(v, SPECTRUM_FLOOR_DB);
            EXPECT_LE(v, 0.0f);
        }
    }
}

TEST(AnalyseSpectrum, LowestBandsShareTheirNearestBin) {
    // At 48 kHz bands 0 to 4 are narrower than a bin and all read bin 2 alone; band 5 reads bins 2 and 3.
    const double bin_hz = 48000.0 / 4096.0;
    const SpectrumBands at_bin2 =
        analyse_spectrum(*ring_with(sine(2.0 * bin_hz, 48000.0, 4096, 1.0f, 1.0f)), 48000.0);
    for (std::size_t j = 0; j <= 5; ++j) EXPECT_NEAR(at_bin2[j], 0.0f, 1e-3) << j;
    // A tone at bin 3 reaches bin 2 only through the Hann window's neighbour, a quarter of the
    // amplitude the centre bin gets: -6 dB.
    const SpectrumBands at_bin3 =
        analyse_spectrum(*ring_with(sine(3.0 * bin_hz, 48000.0, 4096, 1.0f, 1.0f)), 48000.0);
    for (std::size_t j = 0; j <= 4; ++j) EXPECT_NEAR(at_bin3[j], -6.02f, 0.05f) << j;
    EXPECT_NEAR(at_bin3[5], 0.0f, 1e-3);
}

TEST(AnalyseSpectrum, BandsAboveNyquistAreFloor) {
    // White noise fills every band that the sample rate can hold.
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<Frame> noise(4096);
    for (Frame& f : noise) f = {dist(gen), dist(gen)};
    const auto ring = ring_with(noise);

    struct Case {
        double sample_rate;
        std::size_t first_cut_band;  // SPECTRUM_BAND_COUNT when none is cut
    };
    for (const Case c : {Case{32000.0, 93}, Case{44100.0, SPECTRUM_BAND_COUNT},
                         Case{48000.0, SPECTRUM_BAND_COUNT}, Case{8000.0, 74}}) {
        const SpectrumBands bands = analyse_spectrum(*ring, c.sample_rate);
        for (std::size_t j = 0; j < SPECTRUM_BAND_COUNT; ++j) {
            if (j >= c.first_cut_band) {
                EXPECT_EQ(bands[j], SPECTRUM_FLOOR_DB) << c.sample_rate << " band " << j;
            } else {
                EXPECT_GT(bands[j], -60.0f) << c.sample_rate << " band " << j;
            }
        }
    }
    // The cut-off follows the rule "lower edge at or above half the rate".
    EXPECT_LT(band_low_hz(92), 16000.0);
    EXPECT_GE(band_low_hz(93), 16000.0);
    EXPECT_LT(band_low_hz(73), 4000.0);
    EXPECT_GE(band_low_hz(74), 4000.0);
}

TEST(AnalyseSpectrum, OverwriteDuringCopyIsDetectedFrom4097Frames) {
    struct Case {
        std::size_t pushed_during_copy;
        bool reset_first;
        bool intact;
    };
    for (const Case c : {Case{0, false, true}, Case{4096, false, true}, Case{4097, false, false},
                         Case{9000, false, false}, Case{0, true, false}, Case{4000, true, false}}) {
        const auto ring = ring_with(sine(1500.0, 48000.0, 5000, 1.0f, 1.0f));
        auto window = std::make_unique<SpectrumWindow>();
        ASSERT_TRUE(capture_window(*ring, *window));
        EXPECT_EQ(window->end_count, 5000u);
        if (c.reset_first) ring->reset();
        for (std::size_t i = 0; i < c.pushed_during_copy; ++i) ring->push(0.25f, 0.25f);
        EXPECT_EQ(window_intact(*ring, window->end_count), c.intact)
            << c.pushed_during_copy << " pushed, reset " << c.reset_first;
    }
}

TEST(AnalyseSpectrum, NonFiniteSamplesCountAsSilenceOnTheirSideOnly) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto tone = sine(1500.0, 48000.0, 4096, 1.0f, 0.5f);
    for (const float bad : {nan, inf, -inf}) {
        auto with_bad = tone;
        auto with_zero = tone;
        for (std::size_t i : {10u, 2000u, 2048u, 4095u}) {
            with_bad[i].left = bad;
            with_zero[i].left = 0.0f;
        }
        const SpectrumBands got = analyse_spectrum(*ring_with(with_bad), 48000.0);
        EXPECT_EQ(got, analyse_spectrum(*ring_with(with_zero), 48000.0)) << bad;
        EXPECT_GT(got[band_of(1500.0)], -3.1f);
    }
    // A channel that is all non-finite leaves the other one: right alone at amplitude 0.5.
    auto right_only = tone;
    for (Frame& f : right_only) f.left = nan;
    EXPECT_NEAR(analyse_spectrum(*ring_with(right_only), 48000.0)[band_of(1500.0)], -9.0309f, 1e-3f);
}

TEST(AnalyseSpectrum, UsesNewestFramesInTimeOrderAfterWrapping) {
    // A chirp, so that any rotation or reordering of the window changes the bands.
    std::vector<Frame> chirp(4096);
    for (std::size_t i = 0; i < chirp.size(); ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        const double s = std::sin(TWO_PI * (200.0 + 40000.0 * t) * t);
        chirp[i] = {static_cast<float>(s), static_cast<float>(0.5 * s)};
    }
    const SpectrumBands expected = analyse_spectrum(*ring_with(chirp), 48000.0);

    for (std::size_t older : {4096u, 8192u, 8192u + 1234u, 3u * 8192u + 4000u}) {
        std::vector<Frame> frames(older, Frame{0.9f, -0.9f});
        frames.insert(frames.end(), chirp.begin(), chirp.end());
        EXPECT_EQ(analyse_spectrum(*ring_with(frames), 48000.0), expected) << older << " older frames";
    }
    // A ring read from slot 0 instead of the oldest frame would see this rotated copy.
    std::vector<Frame> rotated(chirp.begin() + 1234, chirp.end());
    rotated.insert(rotated.end(), chirp.begin(), chirp.begin() + 1234);
    EXPECT_NE(analyse_spectrum(*ring_with(rotated), 48000.0), expected);
}

TEST(AnalyseSpectrum, HannWindowIsPeriodic) {
    EXPECT_EQ(hann_weight(0), 0.0);
    EXPECT_EQ(hann_weight(2048), 1.0);
    EXPECT_NEAR(hann_weight(1), hann_weight(4095), 1e-15);
    EXPECT_NEAR(hann_weight(1024), 0.5, 1e-15);
}

}  // namespace
}  // namespace orvella
