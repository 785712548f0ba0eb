#pragma once
// Pixel probes for rasterised frames.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "editor/pixmap.h"

namespace orvella {

// Found by argument-dependent lookup, so test failures print pixels readably.
inline std::ostream& operator<<(std::ostream& out, const PremultipliedRgba& p) {
    return out << "rgba(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}

}  // namespace orvella

namespace orvella::testing_raster {

// Pixels [x0, x1] x [y0, y1], inclusive.
struct Box {
    int x0, y0, x1, y1;
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "[" << box.x0 << ".." << box.x1 << "] x [" << box.y0 << ".." << box.y1 << "]";
}

// Bounding box of the pixels inside `area` that `is_ink` accepts; nothing when there are none.
template <typename IsInk>
std::optional<Box> ink_box(const Pixmap& pixmap, Box area, IsInk is_ink) {
    std::optional<Box> box;
    for (int y = std::max(area.y0, 0); y <= std::min<int>(area.y1, int(pixmap.height()) - 1); ++y) {
        for (int x = std::max(area.x0, 0); x <= std::min<int>(area.x1, int(pixmap.width()) - 1); ++x) {
            if (!is_ink(pixmap.pixel(std::uint32_t(x), std::uint32_t(y)))) continue;
            if (!box) {
                box = Box{x, y, x, y};
            } else {
                box->x0 = std::min(box->x0, x);
                box->x1 = std::max(box->x1, x);
                box->y0 = std::min(box->y0, y);
                box->y1 = std::max(box->y1, y);
            }
        }
    }
    return box;
}

inline bool near(const PremultipliedRgba& a, const PremultipliedRgba& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

// Opaque colour from 0xRRGGBB.
constexpr PremultipliedRgba opaque(std::uint32_t rgb) {
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), 0xFF};
}

}  // namespace orvella::testing_raster
