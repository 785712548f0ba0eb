#pragma once
// The inherited painting and text properties of scene elements, set by presentation attributes.

#include <pugixml.hpp>
#include <vector>

#include "editor/scene_values.h"

namespace orvella {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class TextAnchor { Start, Middle, End };

// SVG's initial values; a child starts from a copy of its parent's.
struct SceneStyle {
    Paint fill{false, Rgb{}};
    double fill_opacity = 1.0;
    Paint stroke{};
    double stroke_opacity = 1.0;
    double stroke_width = 1.0;
    std::vector<double> dashes;  // empty: solid
    LineCap line_cap = LineCap::Butt;
    LineJoin line_join = LineJoin::Miter;
    double font_size;
    TextAnchor anchor = TextAnchor::Start;

    explicit SceneStyle(double default_font_size) : font_size(default_font_size) {}
};

// Applies the element's own presentation attributes on top of the inherited `style`. Values that
// do not read, and attributes this renderer does not know, leave the inherited value in place.
// (font-family needs nothing: the one embedded face serves every family.)
void apply_presentation_attributes(const pugi::xml_node& element, SceneStyle& style);

}  // namespace orvella
