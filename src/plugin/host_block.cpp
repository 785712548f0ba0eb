/*
 * Checks a host's sample rate, starts the plug-in at it and runs pieces of the host's block in
 * place in the output buffers.
 */
#include "plugin/host_block.h"

#include <cmath>
#include <cstring>
#include <span>

#include "framework/flush_to_zero.h"

namespace orvella {

bool accepts_sample_rate(double sample_rate) {
    return std::isfinite(sample_rate) && sample_rate > 0.0 && sample_rate <= 16.0e6;
}

void start_at_rate(EqPlugin& plugin, float sample_rate) {
    // Must come first: reset reads the rate back from the cell that initialise stores it in.
    plugin.initialise(sample_rate);
    FlushToZeroGuard ftz;
    plugin.reset();
}

void process_piece(EqPlugin& plugin, const HostBuffers& buffers, std::uint32_t begin, std::uint32_t end) {
    // Needs begin <= end, as the unsigned difference would wrap. For begin = 64 and end = 256, 192
    // frames are processed from offset 64.
    const std::uint32_t n = end - begin;
    std::array<float*, 2> piece{};
    for (std::uint32_t c = 0; c < buffers.channels; ++c) {
        float* out = buffers.out[c] + begin;
        if (!buffers.has_input) {
            std::memset(out, 0, n * sizeof(float));
        } else if (const float* src = buffers.in[c] + begin; src != out) {
            // memmove: a host may hand over overlapping input and output.
            std::memmove(out, src, n * sizeof(float));
        }
        piece[c] = out;
    }
    plugin.process(std::span<float* const>(piece.data(), buffers.channels), n);
}

}  // namespace orvella
