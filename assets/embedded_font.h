#pragma once
// URW Gothic Book (OpenType with CFF outlines), compiled into the program: the panel's only face.

#include <cstddef>
#include <span>

namespace orvella {

inline constexpr std::size_t EMBEDDED_FONT_SIZE = 82968;

// The font file's bytes, valid for the life of the program.
std::span<const unsigned char> embedded_font();

}  // namespace orvella
