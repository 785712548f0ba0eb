#pragma once
// The editor's side of the analyser: copies the newest 4096 frames out of the ring and turns them
// into band levels. Allocates nothing on the heap (the scratch buffers live on the stack).

#include <cstdint>

#include "spectrum/analyser_ring.h"
#include "spectrum/fft.h"
#include "spectrum/spectrum_bands.h"

namespace orvella {

// Hann-weighted copy of the newest FFT_SIZE frames, one buffer per channel.
struct SpectrumWindow {
    FftBuffer left;
    FftBuffer right;
    std::uint64_t end_count =
        0;  // write count read before the copy: frames end_count - FFT_SIZE .. end_count - 1
};

// Periodic Hann weight of window position i.
double hann_weight(std::size_t i);

// Copies and weights the newest FFT_SIZE frames; non-finite samples become silence. False, with
// `window` untouched, while fewer than FFT_SIZE frames have been pushed. [reader thread]
bool capture_window(const AnalyserRing& ring, SpectrumWindow& window);

// Whether the frames of a copy that started at `end_count` survived it: false once the writer has
// pushed FFT_SIZE + 1 frames or more since, or has reset the ring. Call after the copy. [reader thread]
bool window_intact(const AnalyserRing& ring, std::uint64_t end_count);

// Transforms the window in place and reduces its power spectrum to bands at this sample rate.
SpectrumBands bands_from_window(SpectrumWindow& window, double sample_rate);

// All bands at the floor.
SpectrumBands silent_bands();

// The whole analysis: the floor everywhere when there is no usable window. [reader thread]
SpectrumBands analyse_spectrum(const AnalyserRing& ring, double sample_rate);

}  // namespace orvella
