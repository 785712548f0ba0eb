/*
 * Overlays an element's own attributes on a style that already holds the inherited values. It
 * walks the attributes in order, reads each known one with the matching parser and writes the
 * result in place. The caller must therefore pass a style that belongs to this element alone, or
 * its siblings would inherit the change too.
 */
#include "editor/scene_style.h"

#include <string_view>

namespace orvella {
namespace {

// An empty optional leaves the target alone, which is how an unreadable value falls back to the
// inherited one.
template <typename T>
void assign(std::optional<T> value, T& target) {
    if (value) target = *value;
}

// Turns a negative number into no value, so a stroke-width of -2 over an inherited 3 stays 3. Zero
// passes.
std::optional<double> non_negative(std::optional<double> value) {
    if (value && *value < 0.0) return std::nullopt;
    return value;
}

}  // namespace

void apply_presentation_attributes(const pugi::xml_node& element, SceneStyle& style) {
    for (const pugi::xml_attribute& attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        const std::string_view value = attribute.value();
        if (name == "fill") {
            assign(parse_paint(value), style.fill);
        } else if (name == "fill-opacity") {
            assign(parse_opacity(value), style.fill_opacity);
        } else if (name == "stroke") {
            assign(parse_paint(value), style.stroke);
        } else if (name == "stroke-opacity") {
            assign(parse_opacity(value), style.stroke_opacity);
        } else if (name == "stroke-width") {
            assign(non_negative(parse_length(value)), style.stroke_width);
        } else if (name == "stroke-dasharray") {
            // "none" yields an empty list rather than an empty optional, so it does replace
            // inherited dashes with a solid line.
            assign(parse_dash_array(value), style.dashes);
        } else if (name == "stroke-linecap") {
            // Keywords must match exactly, without trimming or case folding; other text keeps the
            // inherited cap.
            if (value == "butt") style.line_cap = LineCap::Butt;
            if (value == "round") style.line_cap = LineCap::Round;
            if (value == "square") style.line_cap = LineCap::Square;
        } else if (name == "stroke-linejoin") {
            if (value == "miter") style.line_join = LineJoin::Miter;
            if (value == "round") style.line_join = LineJoin::Round;
            if (value == "bevel") style.line_join = LineJoin::Bevel;
        } else if (name == "font-size") {
            assign(non_negative(parse_length(value)), style.font_size);
        } else if (name == "text-anchor") {
            if (value == "start") style.anchor = TextAnchor::Start;
            if (value == "middle") style.anchor = TextAnchor::Middle;
            if (value == "end") style.anchor = TextAnchor::End;
        }
    }
}

}  // namespace orvella
