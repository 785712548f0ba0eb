#pragma once
// A rasterised frame: premultiplied colour, rows top to bottom, one 32-bit word a pixel.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvella {

// One pixel with colour premultiplied by alpha.
struct PremultipliedRgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    friend bool operator==(const PremultipliedRgba&, const PremultipliedRgba&) = default;
};

// Largest width or height a pixmap may have (the limit of cairo's image surfaces).
inline constexpr std::uint32_t MAX_PIXMAP_SIDE = 32767;

// Pixels are 0xAARRGGBB words with premultiplied colour (cairo's ARGB32 layout), index y * width + x,
// so the cairo surface draws straight into them and the presenter only masks off alpha.
class Pixmap {
  public:
    // A transparent pixmap, or nothing for a zero side, a side above MAX_PIXMAP_SIDE or failed allocation.
    static std::optional<Pixmap> allocate(std::uint32_t width, std::uint32_t height);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::span<const std::uint32_t> words() const { return words_; }
    std::span<std::uint32_t> words() { return words_; }

    // Pixel (x, y); both must lie inside the pixmap.
    PremultipliedRgba pixel(std::uint32_t x, std::uint32_t y) const;

    // Makes every pixel transparent again, keeping the storage.
    void clear();

  private:
    Pixmap(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t> words);
    std::uint32_t width_;
    std::uint32_t height_;
    std::vector<std::uint32_t> words_;
};

}  // namespace orvella
