#pragma once
// Element templates shared by every part of the panel document. Attributes are single-quoted and
// elements follow each other without white space; texts go in verbatim (none needs escaping).

#include <string>
#include <string_view>

namespace orvella {

enum class TextAnchor { Start, Middle, End };

// "<text x='..' y='..' text-anchor='..' font-size='..' fill='..'>content</text>"
void append_text(std::string& out, double x, double y, TextAnchor anchor, int size, std::string_view fill,
                 std::string_view content);

// Opening of a text element up to and including '>', for content written in place by the caller;
// close it with append_text_end.
void append_text_start(std::string& out, double x, double y, TextAnchor anchor, int size,
                       std::string_view fill);
void append_text_end(std::string& out);

// Line styles of the knobs' radial marks.
enum class RadialStyle { Tick, AccentIndicator, DarkIndicator, GreyIndicator };

// "<path d='M x1 y1 L x2 y2' .../>" from (x1, y1) to (x2, y2).
void append_radial(std::string& out, RadialStyle style, double x1, double y1, double x2, double y2);

// A mark along angle `a` about (cx, cy) from radius r1 to radius r2.
void append_radial_line(std::string& out, RadialStyle style, double cx, double cy, double a, double r1,
                        double r2);

// An indicator from fraction `inner` to fraction `outer` of radius r, scaled after the rotation
// ((cos a * r) * inner + cx), which is how knob indicators are placed.
void append_indicator(std::string& out, RadialStyle style, double cx, double cy, double a, double r,
                      double inner, double outer);

// 21 ticks about (cx, cy) from radius r1 to r2, every 13.5 degrees from position 0 to position 1.
void append_tick_scale(std::string& out, double cx, double cy, double r1, double r2);

}  // namespace orvella
