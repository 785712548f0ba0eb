/*
 * A recursive walk over the XML tree paints elements in document order, so later ones cover
 * earlier ones. draw_scene sets the viewBox transform and the root style; draw_children then gives
 * each drawn element its own copy of the inherited style, adds the element's attributes and picks
 * the drawing function by name. Rects, circles and paths differ only in the outline they build and
 * share paint_shape, while text is drawn from shaped glyphs. cairo keeps its first error and
 * ignores later drawing calls, which is why several degenerate sizes are turned away before they
 * reach it.
 */
#include "editor/scene_draw.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/scene_path.h"
#include "editor/scene_style.h"
#include "editor/scene_values.h"

namespace orvella {
namespace {

// Groups nested deeper than this are not drawn, so a hostile document cannot exhaust the stack.
constexpr int MAX_DEPTH = 128;

// A mitred corner whose miter is longer than four stroke widths is bevelled, which happens for
// angles below about 29 degrees. cairo's own default of 10 would let much longer spikes through.
constexpr double MITER_LIMIT = 4.0;

// Control point distance of the cubic curve that approximates a quarter circle of radius 1
// (4/3 * (sqrt 2 - 1); radial error below 0.03 %, a twentieth of a pixel on the largest knob at scale 2).
constexpr double ARC_KAPPA = 0.5522847498307936;

struct DrawContext {
    cairo_t* cr;
    EmbeddedFace& face;
    std::vector<cairo_glyph_t> glyphs;  // reused for every text
};

// An absent attribute gives no value rather than 0, so each caller picks its own fallback: 0 for a
// position, the other radius for rx and ry, the viewBox size for the root.
std::optional<double> length_attribute(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return std::nullopt;
    return parse_length(attribute.value());
}

// An absent or unreadable opacity counts as opaque. It is read from the element itself and not
// from the inherited style, because a group applies its own opacity to its finished content;
// inheriting it would apply it twice.
double opacity_of(const pugi::xml_node& element) {
    const pugi::xml_attribute attribute = element.attribute("opacity");
    if (!attribute) return 1.0;
    return parse_opacity(attribute.value()).value_or(1.0);
}

void set_source(cairo_t* cr, const Rgb& colour, double alpha) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void set_stroke_geometry(cairo_t* cr, const SceneStyle& style) {
    cairo_set_line_width(cr, style.stroke_width);
    switch (style.line_cap) {
        case LineCap::Butt:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            break;
        case LineCap::Round:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            break;
        case LineCap::Square:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            break;
    }
    switch (style.line_join) {
        case LineJoin::Miter:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            break;
        case LineJoin::Round:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            break;
        case LineJoin::Bevel:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
            break;
    }
    cairo_set_miter_limit(cr, MITER_LIMIT);
    // An empty dash list passes a count of 0, which switches dashing off and so clears a pattern
    // left by an earlier stroke.
    cairo_set_dash(cr, style.dashes.data(), static_cast<int>(style.dashes.size()), 0.0);
}

// Fills and then strokes the path that `build_path` makes. An element with both fill and stroke
// and an opacity below 1 is drawn as a group, so that the stroke does not show the fill through it.
template <typename BuildPath>
void paint_shape(cairo_t* cr, const SceneStyle& style, double opacity, BuildPath build_path) {
    const bool fill = !style.fill.none;
    const bool stroke = !style.stroke.none && style.stroke_width > 0.0;
    if ((!fill && !stroke) || opacity <= 0.0) return;
    const bool group = opacity < 1.0 && fill && stroke;
    // Inside a group both parts are painted without the element's opacity, which is applied once
    // at the end. With only a fill or only a stroke there is no overlap, so the opacity goes
    // straight into the colour: fill-opacity 0.5 and opacity 0.5 give 0.25.
    const double alpha = group ? 1.0 : opacity;
    if (group) cairo_push_group(cr);
    cairo_new_path(cr);
    build_path();
    if (fill) {
        set_source(cr, style.fill.colour, style.fill_opacity * alpha);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Keeps the path for the stroke below, which comes second so that the inner half of its
        // width lies over the fill.
        cairo_fill_preserve(cr);
    }
    if (stroke) {
        set_source(cr, style.stroke.colour, style.stroke_opacity * alpha);
        set_stroke_geometry(cr, style);
        cairo_stroke_preserve(cr);
    }
    // The preserving calls leave the path in the context; dropping it keeps this outline from
    // leaking into later drawing.
    cairo_new_path(cr);
    if (group) {
        // Also restores the graphics state saved by the push, so the source and stroke settings
        // made inside the group end with it.
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

void draw_rect(cairo_t* cr, const pugi::xml_node& element, const SceneStyle& style) {
    const double x = length_attribute(element, "x").value_or(0.0);
    const double y = length_attribute(element, "y").value_or(0.0);
    const double width = length_attribute(element, "width").value_or(0.0);
    const double height = length_attribute(element, "height").value_or(0.0);
    // The negated tests turn away NaN as well as zero and negative sizes.
    if (!(width > 0.0) || !(height > 0.0)) return;
    std::optional<double> rx = length_attribute(element, "rx");
    std::optional<double> ry = length_attribute(element, "ry");
    // A negative radius is treated as absent, so the other radius can stand in for it.
    if (rx && *rx < 0.0) rx.reset();
    if (ry && *ry < 0.0) ry.reset();
    // One radius given serves for both; each is at most half the side.
    const double radius_x = std::min(rx.value_or(ry.value_or(0.0)), width * 0.5);
    // For a 100 x 12 rect with only rx = 10, radius_x is 10, while radius_y takes the same 10 and
    // is cut to 6.
    const double radius_y = std::min(ry.value_or(rx.value_or(0.0)), height * 0.5);
    paint_shape(cr, style, opacity_of(element), [&] {
        if (radius_x <= 0.0 || radius_y <= 0.0) {
            cairo_rectangle(cr, x, y, width, height);
            return;
        }
        // Elliptic quarter arcs as cubic curves, clockwise from the top edge. Written out rather than
        // scaled unit circles, so that a tiny radius cannot leave cairo with a singular matrix.
        const double kx = radius_x * ARC_KAPPA;
        const double ky = radius_y * ARC_KAPPA;
        const double right = x + width;
        const double bottom = y + height;
        cairo_move_to(cr, x + radius_x, y);
        cairo_line_to(cr, right - radius_x, y);
        // Each control point lies on the tangent at its end of the arc, ARC_KAPPA of the radius
        // away from that end. With both radii 10 the curve starts at right - 10 and its first
        // control point is at about right - 4.48.
        cairo_curve_to(cr, right - radius_x + kx, y, right, y + radius_y - ky, right, y + radius_y);
        cairo_line_to(cr, right, bottom - radius_y);
        cairo_curve_to(cr, right, bottom - radius_y + ky, right - radius_x + kx, bottom, right - radius_x,
                       bottom);
        cairo_line_to(cr, x + radius_x, bottom);
        cairo_curve_to(cr, x + radius_x - kx, bottom, x, bottom - radius_y + ky, x, bottom - radius_y);
        cairo_line_to(cr, x, y + radius_y);
        cairo_curve_to(cr, x, y + radius_y - ky, x + radius_x - kx, y, x + radius_x, y);
        // Closing joins the last curve to the first point, so a stroke gets a line join there and
        // not two caps.
        cairo_close_path(cr);
    });
}

void draw_circle(cairo_t* cr, const pugi::xml_node& element, const SceneStyle& style) {
    const double cx = length_attribute(element, "cx").value_or(0.0);
    const double cy = length_attribute(element, "cy").value_or(0.0);
    const double r = length_attribute(element, "r").value_or(0.0);
    if (!(r > 0.0)) return;
    // Four cubic curves rather than cairo_arc, whose segment count grows without bound with the radius.
    const double k = r * ARC_KAPPA;
    paint_shape(cr, style, opacity_of(element), [&] {
        // Starts at the rightmost point and goes through the bottom, left and top, as y grows
        // downwards. A dash pattern begins at this point too.
        cairo_move_to(cr, cx + r, cy);
        cairo_curve_to(cr, cx + r, cy + k, cx + k, cy + r, cx, cy + r);
        cairo_curve_to(cr, cx - k, cy + r, cx - r, cy + k, cx - r, cy);
        cairo_curve_to(cr, cx - r, cy - k, cx - k, cy - r, cx, cy - r);
        cairo_curve_to(cr, cx + k, cy - r, cx + r, cy - k, cx + r, cy);
        cairo_close_path(cr);
    });
}

void draw_path(cairo_t* cr, const pugi::xml_node& element, const SceneStyle& style) {
    const std::vector<PathSegment> segments = parse_path_data(element.attribute("d").value());
    if (segments.empty()) return;
    paint_shape(cr, style, opacity_of(element), [&] {
        // The coordinates go to cairo's absolute calls, so relative path commands have to be
        // resolved by parse_path_data beforehand.
        for (const PathSegment& segment : segments) {
            switch (segment.kind) {
                case PathSegment::Kind::Move:
                    cairo_move_to(cr, segment.x, segment.y);
                    break;
                case PathSegment::Kind::Line:
                    cairo_line_to(cr, segment.x, segment.y);
                    break;
                case PathSegment::Kind::Close:
                    cairo_close_path(cr);
                    break;
            }
        }
    });
}

// The element's character data with white space handled as SVG's default: blanks and line breaks
// become single spaces, leading and trailing ones go.
std::string text_content(const pugi::xml_node& element) {
    std::string content;
    bool pending_space = false;
    for (const pugi::xml_node& child : element.children()) {
        // Only the element's direct text counts; text inside nested elements is left out.
        if (child.type() != pugi::node_pcdata && child.type() != pugi::node_cdata) continue;
        for (const char c : std::string_view(child.value())) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                // A blank is only remembered here and written just before the next visible
                // character. Leading blanks find content empty and trailing ones are never
                // followed by a character, so "  a \n b " becomes "a b". The flag carries over
                // from one text node to the next.
                pending_space = !content.empty();
                continue;
            }
            if (pending_space) content += ' ';
            pending_space = false;
            content += c;
        }
    }
    return content;
}

// First number of a coordinate list such as x='10' or x='10 20'.
double first_coordinate(const pugi::xml_node& element, const char* name) {
    NumberScanner scanner(element.attribute(name).value());
    scanner.skip_separators();
    // A missing or unreadable coordinate places the text at 0.
    return scanner.number().value_or(0.0);
}

void draw_text(DrawContext& context, const pugi::xml_node& element, const SceneStyle& style) {
    const bool fill = !style.fill.none;
    const bool stroke = !style.stroke.none && style.stroke_width > 0.0;
    const double opacity = opacity_of(element);
    if ((!fill && !stroke) || !(style.font_size > 0.0) || opacity <= 0.0) return;
    const std::string content = text_content(element);
    if (content.empty()) return;

    cairo_t* cr = context.cr;
    const ShapedRun& run = context.face.shape(content);
    // Converts the face's design units to scene units. At font size 12 with 1000 units per em the
    // factor is 0.012, so an advance of 2500 is 30 wide and a middle anchor moves the start 15 to
    // the left.
    const double units = style.font_size / context.face.units_per_em();
    const double width = run.advance * units;
    double x = first_coordinate(element, "x");
    const double y = first_coordinate(element, "y");
    if (style.anchor == TextAnchor::Middle) x -= width * 0.5;
    if (style.anchor == TextAnchor::End) x -= width;

    // Clearing keeps the vector's capacity, so later texts of similar length need no new
    // allocation.
    context.glyphs.clear();
    for (const ShapedRun::Glyph& glyph : run.glyphs) {
        context.glyphs.push_back({glyph.index, x + glyph.x * units, y + glyph.y * units});
    }
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    // The font is requested for the scale in force, viewBox mapping included. Only the two
    // diagonal terms are passed on, so the transform must not contain rotation or skew.
    cairo_scaled_font_t* font = context.face.scaled_font(style.font_size, ctm.xx, ctm.yy);
    // A size cairo cannot scale to (far too small or too large) would put the whole context into
    // its error state and end the frame; such a text is skipped instead.
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return;
    cairo_set_scaled_font(cr, font);

    const bool group = opacity < 1.0 && fill && stroke;
    const double alpha = group ? 1.0 : opacity;
    const int count = static_cast<int>(context.glyphs.size());
    // Pushed after the last early return, so that each push is matched by the pop below.
    if (group) cairo_push_group(cr);
    if (fill) {
        set_source(cr, style.fill.colour, style.fill_opacity * alpha);
        cairo_show_glyphs(cr, context.glyphs.data(), count);
    }
    if (stroke) {
        cairo_new_path(cr);
        // cairo_show_glyphs cannot draw outlines, so the stroke needs the glyphs as a path.
        // cairo_stroke then consumes that path, and no clearing is needed afterwards.
        cairo_glyph_path(cr, context.glyphs.data(), count);
        set_source(cr, style.stroke.colour, style.stroke_opacity * alpha);
        set_stroke_geometry(cr, style);
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, opacity);
    }
}

void draw_children(DrawContext& context, const pugi::xml_node& parent, const SceneStyle& inherited,
                   int depth);

void draw_group(DrawContext& context, const pugi::xml_node& element, const SceneStyle& style, int depth) {
    const double opacity = opacity_of(element);
    if (opacity <= 0.0) return;
    // An opaque group looks the same when its children are drawn directly, which saves the
    // intermediate surface.
    if (opacity >= 1.0) {
        draw_children(context, element, style, depth + 1);
        return;
    }
    // The children are first combined at full strength and then faded together. Fading each child
    // separately would let overlapping ones show through one another.
    cairo_push_group(context.cr);
    draw_children(context, element, style, depth + 1);
    cairo_pop_group_to_source(context.cr);
    cairo_paint_with_alpha(context.cr, opacity);
}

void draw_children(DrawContext& context, const pugi::xml_node& parent, const SceneStyle& inherited,
                   int depth) {
    // The root's children are at depth 0 and each g adds one, so the content of the 128th nested
    // group is still drawn and that of the 129th is not. Siblings further up carry on as usual.
    if (depth > MAX_DEPTH) return;
    for (const pugi::xml_node& element : parent.children()) {
        if (element.type() != pugi::node_element) continue;
        const std::string_view name = element.name();
        const bool known =
            name == "g" || name == "rect" || name == "circle" || name == "path" || name == "text";
        if (!known) continue;
        // A fresh copy per element keeps its attributes from reaching its siblings; only the
        // children of a g receive the changed style.
        SceneStyle style = inherited;
        apply_presentation_attributes(element, style);
        if (name == "g") {
            draw_group(context, element, style, depth);
        } else if (name == "rect") {
            draw_rect(context.cr, element, style);
        } else if (name == "circle") {
            draw_circle(context.cr, element, style);
        } else if (name == "path") {
            draw_path(context.cr, element, style);
        } else {
            draw_text(context, element, style);
        }
    }
}

// Maps the root's viewBox onto its width x height, centred and uniformly scaled to fit
// unless preserveAspectRatio is "none".
void apply_view_box(cairo_t* cr, const pugi::xml_node& root) {
    NumberScanner scanner(root.attribute("viewBox").value());
    double box[4];
    for (double& value : box) {
        scanner.skip_separators();
        const std::optional<double> number = scanner.number();
        // A missing or incomplete viewBox returns before cairo is touched, so the caller's
        // transform stays as it was.
        if (!number) return;
        value = *number;
    }
    if (!(box[2] > 0.0) || !(box[3] > 0.0)) return;
    std::optional<double> width = length_attribute(root, "width");
    std::optional<double> height = length_attribute(root, "height");
    // Falling back to the viewBox size makes the scale on that axis 1.
    if (!width || *width <= 0.0) width = box[2];
    if (!height || *height <= 0.0) height = box[3];
    double sx = *width / box[2];
    double sy = *height / box[3];
    double tx = 0.0;
    double ty = 0.0;
    if (std::string_view(root.attribute("preserveAspectRatio").value()) != "none") {
        // The smaller scale fits both axes. A viewBox of 100 x 50 shown at 200 x 200 has scales 2
        // and 4, so both become 2, and the 100 units of height left over give ty = 50.
        sx = sy = std::min(sx, sy);
        tx = (*width - box[2] * sx) * 0.5;
        ty = (*height - box[3] * sy) * 0.5;
    }
    // A degenerate mapping would leave cairo with a singular matrix and stop the frame: ignore it.
    const double ox = tx - box[0] * sx;
    const double oy = ty - box[1] * sy;
    // sx * sy is the determinant of the mapping; isnormal turns away zero, subnormal, infinite and
    // NaN products.
    if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isnormal(sx * sy)) return;
    // Translating before scaling means that a point is scaled first and then shifted by an offset
    // already in output units. With box x = 10, scale 2 and tx = 0, ox is -20 and the point 10
    // lands on 0.
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, sx, sy);
}

}  // namespace

void draw_scene(cairo_t* cr, const pugi::xml_node& root, EmbeddedFace& face, double default_font_size) {
    DrawContext context{cr, face, {}};
    // Paired with the restore at the end, so the caller gets its transform and drawing state back.
    cairo_save(cr);
    apply_view_box(cr, root);
    // The default size goes in first, so a font-size on the root or further down can replace it.
    SceneStyle style(default_font_size);
    apply_presentation_attributes(root, style);
    draw_children(context, root, style, 0);
    cairo_restore(cr);
}

}  // namespace orvella
