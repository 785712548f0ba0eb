/*
 * Converts a logical length to a device-pixel side that fits 16 bits.
 */
#include "window/platform_window.h"

#include <algorithm>
#include <cmath>

namespace orvella {

std::uint16_t window_side(double logical, double scale) {
    constexpr double MAX_SIDE = 32767.0;
    const double device = std::round(logical * scale);  // halves away from zero
    // Written as a negation so that NaN also gives 1.
    if (!(device >= 1.0)) return 1;
    return static_cast<std::uint16_t>(std::min(device, MAX_SIDE));
}

}  // namespace orvella
