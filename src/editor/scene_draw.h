#pragma once
// Draws a parsed scene document with cairo: rect, circle, path and text inside nested groups.

#include <cairo.h>

#include <pugixml.hpp>

#include "editor/embedded_face.h"

namespace orvella {

// Draws the document whose root element is `root` (an svg element) onto `cr`, under the transform
// `cr` already holds. The root's viewBox is mapped onto its width and height. Elements other than
// g, rect, circle, path and text are skipped with their children, as are unknown attributes.
// Texts without a font-size of their own or inherited use `default_font_size`.
void draw_scene(cairo_t* cr, const pugi::xml_node& root, EmbeddedFace& face, double default_font_size);

}  // namespace orvella
