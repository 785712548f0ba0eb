#pragma once
// Turns a rasterised frame into the presenter's buffer of 0x00RRGGBB words.

#include <cstdint>
#include <span>

#include "editor/pixmap.h"

namespace orvella {

// Presenter pixels that the pixmap does not cover.
inline constexpr std::uint32_t BACKDROP_COLOUR = 0x003B2213;

// Fills words[y * width + x] for the width x height frame: pixmap pixels keep their premultiplied
// colour with alpha dropped (the frame composited over black); the part of the frame beyond the
// pixmap gets BACKDROP_COLOUR. Returns false and writes nothing when `words` holds fewer than
// width x height words.
bool pixmap_to_words(const Pixmap& pixmap, std::uint32_t width, std::uint32_t height,
                     std::span<std::uint32_t> words);

}  // namespace orvella
