#pragma once
// Forward complex FFT of the analyser's fixed size.

#include <array>
#include <cstddef>

#include "framework/maths.h"

namespace orvella {

inline constexpr std::size_t FFT_BITS = 12;
inline constexpr std::size_t FFT_SIZE = std::size_t{1} << FFT_BITS;  // 4096

using FftBuffer = std::array<Complex, FFT_SIZE>;

// In place, unscaled: X[k] = sum over n of x[n] * e^(-2 pi i k n / FFT_SIZE). Radix-2
// decimation in time; the twiddle factor advances by repeated multiplication within each block.
void fft_forward(FftBuffer& a);

}  // namespace orvella
