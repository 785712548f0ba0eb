#pragma once
// What every plug-in host wrapper does around EqPlugin, kept in one place so that a CLAP host and an
// LV2 host hear the same thing: which sample rates are accepted, how the engine starts at a rate,
// and how a piece of a host's block runs through the plug-in in the host's output buffers.

#include <array>
#include <cstdint>

#include "plugin/eq_plugin.h"

namespace orvella {

// A rate that is not a positive finite number, or an absurd one, cannot be processed at.
bool accepts_sample_rate(double sample_rate);

// Restarts the engine at `sample_rate` on the current parameters, settled (no glide), with flush-to-zero
// on around the reset. [main thread, or audio thread outside processing]
void start_at_rate(EqPlugin& plugin, float sample_rate);

// The audio buffers of one host call: the output channels and, when the host gives them, the input
// channels, `channels` (1 or 2) of each. An input may be the same buffer as its output.
struct HostBuffers {
    std::uint32_t channels = 0;
    std::array<const float*, 2> in{};
    std::array<float*, 2> out{};
    bool has_input = false;
};

// Runs frames [begin, end) of the host's block through the plug-in: the input is copied into the
// output (silence without input) and processed there in place, as one block with its own settings
// snapshot. Callers hold a FlushToZeroGuard. No allocation. [audio thread]
void process_piece(EqPlugin& plugin, const HostBuffers& buffers, std::uint32_t begin, std::uint32_t end);

}  // namespace orvella
