#pragma once
// Writes a rasterised frame as a PNG file, for tools and documentation.

#include <string>

#include "editor/pixmap.h"

namespace orvella {

// Writes `pixmap` to `path` (UTF-8) as 8-bit RGBA PNG. False when the file cannot be written.
bool write_png(const Pixmap& pixmap, const std::string& path);

}  // namespace orvella
