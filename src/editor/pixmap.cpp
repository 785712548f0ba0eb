/*
 * Pixels live in one zero-filled vector sized at allocation; the constructor is private, so a new
 * pixmap has to pass the side checks in allocate.
 */
#include "editor/pixmap.h"

#include <algorithm>
#include <cassert>
#include <new>
#include <utility>

namespace orvella {

std::optional<Pixmap> Pixmap::allocate(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > MAX_PIXMAP_SIDE || height > MAX_PIXMAP_SIDE) {
        return std::nullopt;
    }
    try {
        std::vector<std::uint32_t> words(std::size_t{width} * height, 0u);
        return Pixmap(width, height, std::move(words));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

Pixmap::Pixmap(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> words)
    : width_(width), height_(height), words_(std::move(words)) {}

PremultipliedRgba Pixmap::pixel(std::uint32_t x, std::uint32_t y) const {
    // The check disappears under NDEBUG, so callers must keep to the range themselves.
    assert(x < width_ && y < height_);
    const std::uint32_t w = words_[std::size_t{y} * width_ + x];
    // For the word 0x80402010 the shifts and narrowing casts give r 0x40, g 0x20, b 0x10 and a
    // 0x80.
    return {static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
            static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 24)};
}

void Pixmap::clear() {
    std::fill(words_.begin(), words_.end(), 0u);
}

}  // namespace orvella
