/*
 * Reorders the buffer by bit-reversed index, then merges transforms of length 2, 4 and so on up to
 * FFT_SIZE until a single one remains.
 */
#include "spectrum/fft.h"

#include <cmath>
#include <utility>

namespace orvella {
namespace {

std::size_t reverse_bits(std::size_t i) {
    std::size_t r = 0;
    for (std::size_t b = 0; b < FFT_BITS; ++b) {
        r = (r << 1) | ((i >> b) & 1u);
    }
    return r;
}

}  // namespace

void fft_forward(FftBuffer& a) {
    for (std::size_t i = 1; i < FFT_SIZE; ++i) {
        const std::size_t j = reverse_bits(i);
        // Bit reversal is its own inverse, so each pair comes up twice; swapping only when i < j
        // keeps the second visit from undoing the first. Index 1, for example, trades places with
        // 2048.
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= FFT_SIZE; len <<= 1) {
        const double theta = -TWO_PI / static_cast<double>(len);
        const Complex wlen{std::cos(theta), std::sin(theta)};
        const std::size_t half = len / 2;
        for (std::size_t s = 0; s < FFT_SIZE; s += len) {
            Complex w{1.0, 0.0};
            for (std::size_t t = 0; t < half; ++t) {
                const Complex u = a[s + t];
                const Complex v = a[s + t + half] * w;
                a[s + t] = {u.re + v.re, u.im + v.im};
                a[s + t + half] = {u.re - v.re, u.im - v.im};
                w = w * wlen;
            }
        }
    }
}

}  // namespace orvella
