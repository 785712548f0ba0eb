#pragma once
// The panel's one typeface, loaded from the bytes compiled into the program: a FreeType face for
// cairo to draw glyphs with and a HarfBuzz font for shaping. Nothing here touches fontconfig or
// any font file. Used on one thread only (the window's).

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace orvella {

// A shaped text: glyph indices with pen positions in font units (y down), and its total advance.
struct ShapedRun {
    struct Glyph {
        std::uint32_t index;
        double x;
        double y;
    };
    std::vector<Glyph> glyphs;
    double advance = 0.0;
};

class EmbeddedFace {
  public:
    // Throws std::runtime_error if FreeType or HarfBuzz refuses the compiled-in font, which the
    // build's size and signature check rules out short of memory exhaustion.
    EmbeddedFace();
    ~EmbeddedFace();
    EmbeddedFace(const EmbeddedFace&) = delete;
    EmbeddedFace& operator=(const EmbeddedFace&) = delete;

    double units_per_em() const { return units_per_em_; }

    // Shapes `text` (UTF-8) with the face's kerning and ligature rules. Runs are kept, since the
    // panel repeats the same captions at every frame.
    const ShapedRun& shape(std::string_view text);

    // The face at `size` user units under the device scale (sx, sy), without hinting, so that glyph
    // outlines and positions stay true when the panel is stretched. Kept for reuse, with its glyph cache.
    cairo_scaled_font_t* scaled_font(double size, double sx, double sy);

  private:
    struct Handles;
    Handles* handles_;
    double units_per_em_ = 1000.0;
    // Looked up by string_view without building a key string.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, ShapedRun, TextHash, std::equal_to<>> runs_;
    std::map<std::tuple<double, double, double>, cairo_scaled_font_t*> scaled_fonts_;
};

}  // namespace orvella
