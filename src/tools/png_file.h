#pragma once
// Writes a rasterised frame as a PNG file (cairo's writer), for tools and documentation.

#include <string>

#include "editor/pixmap.h"

namespace orvella {

// Writes `pixmap` to `path` as 8-bit RGBA PNG. False when the file cannot be written.
bool write_png(const Pixmap& pixmap, const std::string& path);

}  // namespace orvella
