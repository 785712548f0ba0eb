#include "spectrum/analyse_spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "framework/maths.h"

namespace orvella {
namespace {

constexpr std::size_t HIGHEST_BIN = FFT_SIZE / 2;  // 2048; bins above it mirror the ones below
// 0.5 averages the two channels; 2^-20 = (4 / FFT_SIZE)^2 puts a bin-centred full-scale sine,
// whose Hann-windowed bin has magnitude FFT_SIZE / 4, at exactly 1.
constexpr double POWER_SCALE = 0.5 * (1.0 / 1048576.0);
constexpr double POWER_FLOOR = 1e-12;

using PowerSpectrum = std::array<double, HIGHEST_BIN + 1>;

const std::array<double, FFT_SIZE>& hann_table() {
    static const std::array<double, FFT_SIZE> table = [] {
        std::array<double, FFT_SIZE> t{};
        for (std::size_t i = 0; i < FFT_SIZE; ++i) {
            t[i] =
                0.5 - 0.5 * std::cos(static_cast<double>(i) * TWO_PI * (1.0 / static_cast<double>(FFT_SIZE)));
        }
        return t;
    }();
    return table;
}

double weighted(float sample, double weight) {
    const double x = static_cast<double>(sample);
    return std::isfinite(x) ? x * weight : 0.0;
}

// Whole number of bins nearest to a frequency, halves away from zero, still a double.
double nearest_bin(double hz, double sample_rate) {
    return std::round(hz * static_cast<double>(FFT_SIZE) / sample_rate);
}

// Negative values and not-a-number give 0, values beyond the range saturate.
std::size_t to_index(double x) {
    if (!(x > 0.0)) return 0;
    if (x >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
        return std::numeric_limits<std::size_t>::max();
    }
    return static_cast<std::size_t>(x);
}

float band_level(const PowerSpectrum& power, std::size_t band, double sample_rate) {
    const double f_lo = band_low_hz(band);
    const double f_hi = band_low_hz(band + 1);
    if (f_lo >= 0.5 * sample_rate) return SPECTRUM_FLOOR_DB;

    const double lo_bin = std::max(nearest_bin(f_lo, sample_rate), 1.0);
    const double hi_bin =
        std::min(std::max(nearest_bin(f_hi, sample_rate), lo_bin), static_cast<double>(HIGHEST_BIN));
    const std::size_t lo = std::min(to_index(lo_bin), HIGHEST_BIN);
    const std::size_t hi = to_index(hi_bin);

    // The loudest bin, not the sum: a pure tone reads the same however many bins its band spans.
    double m = 0.0;
    for (std::size_t k = lo; k <= hi; ++k) {
        if (power[k] > m) m = power[k];  // a not-a-number bin never wins
    }
    const double db = 10.0 * std::log10(std::max(m, POWER_FLOOR));
    return static_cast<float>(std::clamp(db, static_cast<double>(SPECTRUM_FLOOR_DB), 0.0));
}

}  // namespace

double band_low_hz(std::size_t band) {
    return 20.0 * std::pow(1000.0, static_cast<double>(band) / static_cast<double>(SPECTRUM_BAND_COUNT));
}

double hann_weight(std::size_t i) {
    return hann_table()[i];
}

bool capture_window(const AnalyserRing& ring, SpectrumWindow& window) {
    const std::uint64_t d = ring.write_count();
    if (d < FFT_SIZE) return false;
    const auto& hann = hann_table();
    const std::uint64_t first = d - FFT_SIZE;
    for (std::size_t i = 0; i < FFT_SIZE; ++i) {
        const std::uint64_t frame = ring.frame(first + i);
        window.left[i] = {weighted(AnalyserRing::left_of(frame), hann[i]), 0.0};
        window.right[i] = {weighted(AnalyserRing::right_of(frame), hann[i]), 0.0};
    }
    window.end_count = d;
    return true;
}

bool window_intact(const AnalyserRing& ring, std::uint64_t end_count) {
    // The oldest copied frame is overwritten by frame end_count + FFT_SIZE, which is published
    // as count end_count + FFT_SIZE + 1. Should that store land unpublished during the copy it
    // only hits the first window position, whose weight is exactly 0. A reset makes the
    // difference wrap to a huge value.
    const std::uint64_t e = ring.write_count_after_copy();
    return e - end_count <= FFT_SIZE;
}

SpectrumBands bands_from_window(SpectrumWindow& window, double sample_rate) {
    fft_forward(window.left);
    fft_forward(window.right);

    PowerSpectrum power;
    power[0] = 0.0;
    for (std::size_t k = 1; k <= HIGHEST_BIN; ++k) {
        const Complex l = window.left[k];
        const Complex r = window.right[k];
        power[k] = (l.re * l.re + l.im * l.im + r.re * r.re + r.im * r.im) * POWER_SCALE;
    }

    SpectrumBands bands;
    for (std::size_t j = 0; j < SPECTRUM_BAND_COUNT; ++j) {
        bands[j] = band_level(power, j, sample_rate);
    }
    return bands;
}

SpectrumBands silent_bands() {
    SpectrumBands bands;
    bands.fill(SPECTRUM_FLOOR_DB);
    return bands;
}

SpectrumBands analyse_spectrum(const AnalyserRing& ring, double sample_rate) {
    SpectrumWindow window;
    if (!capture_window(ring, window) || !window_intact(ring, window.end_count)) return silent_bands();
    return bands_from_window(window, sample_rate);
}

}  // namespace orvella
