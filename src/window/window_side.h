#pragma once
// The device size of a window: the one rule the window shells, the hosts that tell a host the
// editor's size, and the editor that draws for the window all follow, so that they never disagree.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvella {

// The largest side every window system takes; the smallest is 1, as no system makes a window of
// no pixels.
inline constexpr double MAX_WINDOW_SIDE = 32767.0;

// Device pixels for a logical length at a scale, rounded half away from zero and kept to
// 1..MAX_WINDOW_SIDE; a NaN product gives 1.
inline std::uint16_t window_side(double logical, double scale) {
    const double device = std::round(logical * scale);  // halves away from zero
    if (!(device >= 1.0)) return 1;
    return static_cast<std::uint16_t>(std::min(device, MAX_WINDOW_SIDE));
}

}  // namespace orvella
