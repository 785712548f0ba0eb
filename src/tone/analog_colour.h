#pragma once
// The Analog switch's randomness: per-channel noise generators and the small gain tolerances of
// the tone sections, redrawn when Tilt or Bass Lift moves.

#include <array>
#include <cstdint>

#include "filters/filter_design.h"

namespace orvella {

using ChannelRng = std::array<std::uint64_t, 2>;  // one 48-bit generator state per channel
using ChannelTolerance = std::array<ToneTolerance, 2>;

inline constexpr std::uint64_t SEED_COUNTER_START = 0x9134125A38E1;
inline constexpr std::uint64_t SEED_STEP = 0x791934AF;
inline constexpr std::uint64_t RIGHT_SEED_XOR = 0x5389AD27;

// Takes the next seed from the process-wide counter (atomic), so every engine gets its own streams.
// [any thread, once per engine]
ChannelRng seed_rng();

// The drand48 generator: 48-bit state, top 32 bits scaled into [0, 1).
inline double next_uniform(std::uint64_t& state) {
    constexpr std::uint64_t MASK = (std::uint64_t{1} << 48) - 1;
    state = (state * 0x5DEECE66Dull + 11u) & MASK;
    // The top 32 of 48 bits fit a signed 64-bit integer, whose conversion is one instruction
    // (an unsigned one is several without AVX-512); the value, and so the double, is the same.
    return static_cast<double>(static_cast<std::int64_t>(state >> 16)) * 0x1p-32;
}

// One noise sample, uniform within +-5e-6 x amount (about -106 dBFS peak at amount 1).
inline double analog_noise(std::uint64_t& state, double amount) {
    return (next_uniform(state) - 0.5) * 1e-5 * amount;
}

// Tolerance span: targets are drawn in [-0.04, 0.04) dB; a move closer than this to the held
// target is taken as a fine adjustment and clears the target instead.
inline constexpr double TOLERANCE_SPAN_DB = 0.08;

// old/now are (-tilt, tilt, bass) of the previous and new settings. [audio thread]
void redraw_tolerances(ChannelRng& rng, ChannelTolerance& tolerance_target, const ToneTolerance& old,
                       const ToneTolerance& now, bool analog_on);

}  // namespace orvella
