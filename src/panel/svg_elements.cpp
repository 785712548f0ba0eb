/*
 * Builds text and line elements by appending fragments to the caller's string. The radial helpers
 * turn an angle and radii into end points and all finish in append_radial, so a mark's markup
 * exists once. No function clears the string or checks what it is given.
 */
#include "panel/svg_elements.h"

#include <cmath>

#include "panel/number_format.h"
#include "panel/panel_geometry.h"

namespace orvella {

namespace {

std::string_view anchor_name(TextAnchor anchor) {
    switch (anchor) {
        case TextAnchor::Start:
            return "start";
        case TextAnchor::Middle:
            return "middle";
        case TextAnchor::End:
            break;
    }
    return "end";
}

// Each result begins with the quote that closes the d attribute append_radial leaves open, and
// ends the element, so it fits only directly after path data.
std::string_view radial_attributes(RadialStyle style) {
    switch (style) {
        case RadialStyle::Tick:
            return "' stroke='#525b5e' stroke-width='1.2'/>";
        case RadialStyle::AccentIndicator:
            return "' stroke='#ed6c46' stroke-width='3' stroke-linecap='round'/>";
        case RadialStyle::DarkIndicator:
            return "' stroke='#101415' stroke-width='3.5' stroke-linecap='round'/>";
        case RadialStyle::GreyIndicator:
            break;
    }
    return "' stroke='#292f31' stroke-width='3' stroke-linecap='round'/>";
}

}  // namespace

void append_text_start(std::string& out, double x, double y, TextAnchor anchor, int size,
                       std::string_view fill) {
    out += "<text x='";
    append_shortest(out, x);
    out += "' y='";
    append_shortest(out, y);
    out += "' text-anchor='";
    out += anchor_name(anchor);
    out += "' font-size='";
    append_integer(out, size);
    out += "' fill='";
    // Colour and content are copied without escaping, so a single quote in the colour would end
    // the attribute early.
    out += fill;
    out += "'>";
}

void append_text_end(std::string& out) {
    out += "</text>";
}

void append_text(std::string& out, double x, double y, TextAnchor anchor, int size, std::string_view fill,
                 std::string_view content) {
    append_text_start(out, x, y, anchor, size, fill);
    out += content;
    append_text_end(out);
}

void append_radial(std::string& out, RadialStyle style, double x1, double y1, double x2, double y2) {
    out += "<path d='M ";
    append_shortest(out, x1);
    out += ' ';
    append_shortest(out, y1);
    out += " L ";
    append_shortest(out, x2);
    out += ' ';
    append_shortest(out, y2);
    out += radial_attributes(style);
}

// Angles are in radians; 0 points right and, as y grows downwards in SVG, positive angles turn
// clockwise.
void append_radial_line(std::string& out, RadialStyle style, double cx, double cy, double a, double r1,
                        double r2) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    append_radial(out, style, c * r1 + cx, s * r1 + cy, c * r2 + cx, s * r2 + cy);
}

void append_indicator(std::string& out, RadialStyle style, double cx, double cy, double a, double r,
                      double inner, double outer) {
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Keep the grouping: floating-point products depend on their order, so c * (r * inner) can
    // differ in the last bit and change the printed digits. With r = 20, inner = 0.5 and outer =
    // 0.9 the mark runs from 10 to 18 units off the centre.
    append_radial(out, style, (c * r) * inner + cx, (s * r) * inner + cy, (c * r) * outer + cx,
                  (s * r) * outer + cy);
}

void append_tick_scale(std::string& out, double cx, double cy, double r1, double r2) {
    for (int n = 0; n <= 20; ++n) {
        // n = 0 gives -225 degrees, the lower left; n = 10 gives -90, straight up; n = 20 gives
        // 45, the lower right. The gap of 90 degrees is at the bottom.
        const double a = (static_cast<double>(n) * 270.0 / 20.0 - 225.0) * DEGREE;
        append_radial_line(out, RadialStyle::Tick, cx, cy, a, r1, r2);
    }
}

}  // namespace orvella
