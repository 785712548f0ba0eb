/*
 * A row-by-row copy into a frame whose size may differ from the pixmap's: the overlap is copied, a
 * larger pixmap is cropped at the right and bottom, and what remains of the frame is filled.
 */
#include "editor/pixmap_words.h"

#include <algorithm>
#include <cstddef>

namespace orvella {

bool pixmap_to_words(const Pixmap& pixmap, std::uint32_t width, std::uint32_t height,
                     std::span<std::uint32_t> words) {
    const std::size_t frame_width = width;
    if (words.size() < frame_width * height) {
        return false;
    }
    const std::size_t covered_width = std::min(frame_width, std::size_t{pixmap.width()});
    const std::size_t covered_rows = std::min(std::size_t{height}, std::size_t{pixmap.height()});
    const std::span<const std::uint32_t> source = pixmap.words();
    for (std::size_t y = 0; y < covered_rows; ++y) {
        const std::uint32_t* in = source.data() + y * pixmap.width();
        std::uint32_t* out = words.data() + y * frame_width;
        for (std::size_t x = 0; x < covered_width; ++x) {
            out[x] = in[x] & 0x00FFFFFFu;
        }
        // A pixmap 3 wide in a frame 5 wide leaves two words to fill here; when the pixmap is at
        // least as wide, the range is empty.
        std::fill(out + covered_width, out + frame_width, BACKDROP_COLOUR);
    }
    // Stops at width x height, so surplus words in a larger buffer stay untouched.
    std::fill(words.begin() + static_cast<std::ptrdiff_t>(covered_rows * frame_width),
              words.begin() + static_cast<std::ptrdiff_t>(std::size_t{height} * frame_width),
              BACKDROP_COLOUR);
    return true;
}

}  // namespace orvella
