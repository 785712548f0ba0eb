/*
 * Opens the compiled-in font twice over the same bytes: through FreeType for cairo, which draws
 * the glyphs, and through HarfBuzz, which places them. Shaping yields runs in font units that do
 * not depend on size, while scaled fonts carry the size and the device scale, so one run serves
 * every size. Both results are cached, and a full cache is emptied whole, which limits how long a
 * returned reference or pointer stays usable. Neither library copies the font bytes, so these must
 * outlive every handle made here.
 */
#include "editor/embedded_face.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <memory>
#include <stdexcept>

#include "embedded_font.h"

namespace orvella {
namespace {

// Bounds on the caches: value texts change as knobs turn, so the set of runs is open-ended.
constexpr std::size_t MAX_RUNS = 1024;
// Each entry owns one cairo reference, which must be destroyed before the entry is dropped.
constexpr std::size_t MAX_SCALED_FONTS = 64;

// cairo identifies user data by the address of this key, not by its contents.
const cairo_user_data_key_t FT_FACE_KEY{};

// A FreeType library with its one face. cairo keeps sized fonts of a face for a while after their
// last user lets go, so the face (and the library under it) must live until cairo itself drops the
// font face: cairo releases them through the font face's user data.
struct FtFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes before its library, since FT_Done_FreeType also frees the faces still open in
    // it. The null checks cover a load that stopped halfway.
    ~FtFace() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

void release_ft_face(void* owner) {
    delete static_cast<FtFace*>(owner);
}

}  // namespace

// Owns the C handles of both libraries. Their destroy functions accept null, so a half-filled set
// can be deleted when the constructor fails partway.
struct EmbeddedFace::Handles {
    cairo_font_face_t* cairo_face = nullptr;
    cairo_font_options_t* options = nullptr;
    hb_font_t* hb_font = nullptr;
    hb_buffer_t* buffer = nullptr;
    hb_language_t language = nullptr;

    ~Handles() {
        hb_buffer_destroy(buffer);
        hb_font_destroy(hb_font);
        cairo_font_options_destroy(options);
        cairo_font_face_destroy(cairo_face);
    }
};

// The destructor does not run when a constructor throws, so the catch block has to delete the raw
// `handles_` itself. `ft` is local to the try block and is therefore freed before that delete.
EmbeddedFace::EmbeddedFace() : handles_(new Handles) {
    try {
        const std::span<const unsigned char> bytes = embedded_font();
        auto ft = std::make_unique<FtFace>();
        if (FT_Init_FreeType(&ft->library) != 0) throw std::runtime_error("FreeType failed to start");
        if (FT_New_Memory_Face(ft->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &ft->face) !=
            0) {
            throw std::runtime_error("FreeType refused the embedded font");
        }
        units_per_em_ = ft->face->units_per_EM;
        handles_->cairo_face = cairo_ft_font_face_create_for_ft_face(ft->face, FT_LOAD_NO_HINTING);
        if (cairo_font_face_set_user_data(handles_->cairo_face, &FT_FACE_KEY, ft.get(), release_ft_face) !=
            CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(handles_->cairo_face);  // before `ft` lets the face go
            // Keeps the delete in the catch block from destroying the same face a second time.
            handles_->cairo_face = nullptr;
            throw std::runtime_error("cairo refused the embedded font");
        }
        ft.release();  // now the cairo face's

        handles_->options = cairo_font_options_create();
        cairo_font_options_set_hint_style(handles_->options, CAIRO_HINT_STYLE_NONE);
        // Without this, cairo may round glyph advances to whole device pixels, and they would no
        // longer match the shaped positions.
        cairo_font_options_set_hint_metrics(handles_->options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(handles_->options, CAIRO_ANTIALIAS_GRAY);

        hb_blob_t* blob =
            hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                           HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* hb_face = hb_face_create(blob, 0);
        // Each object holds its own reference to the one below it (font to face, face to blob), so
        // the local references can be dropped at once.
        hb_blob_destroy(blob);
        handles_->hb_font = hb_font_create(hb_face);
        hb_face_destroy(hb_face);
        const int upem = static_cast<int>(units_per_em_);
        // With the scale equal to the units per em, HarfBuzz reports positions in font units. In a
        // face of 1000 units, an advance of 600 is 0.6 em, or 7.2 units at size 12.
        hb_font_set_scale(handles_->hb_font, upem, upem);
        handles_->buffer = hb_buffer_create();
        handles_->language = hb_language_from_string("en", -1);
        if (!hb_buffer_allocation_successful(handles_->buffer))
            throw std::runtime_error("HarfBuzz out of memory");
    } catch (...) {
        delete handles_;
        throw;
    }
}

EmbeddedFace::~EmbeddedFace() {
    for (auto& entry : scaled_fonts_) cairo_scaled_font_destroy(entry.second);
    delete handles_;
}

// The returned reference survives later insertions, but not the clearing of a full cache. Use it
// before shaping another text.
const ShapedRun& EmbeddedFace::shape(std::string_view text) {
    const auto found = runs_.find(text);
    if (found != runs_.end()) return found->second;
    if (runs_.size() >= MAX_RUNS) runs_.clear();

    hb_buffer_t* buffer = handles_->buffer;
    // Clearing also resets direction, script and language, so they are set again for each text.
    // The guess then fills in what is still unset, here the script.
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_language(buffer, handles_->language);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(handles_->hb_font, buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    ShapedRun run;
    run.glyphs.reserve(count);
    double pen_x = 0.0;
    double pen_y = 0.0;
    // Each glyph is placed at the pen plus its own offset, and then the pen moves on. Advances of
    // 600 and 550 without offsets put the glyphs at 0 and 600 and give the run an advance of 1150.
    for (unsigned i = 0; i < count; ++i) {
        // HarfBuzz measures y upwards; the scene's y grows downwards.
        run.glyphs.push_back(
            {infos[i].codepoint, pen_x + positions[i].x_offset, pen_y - positions[i].y_offset});
        pen_x += positions[i].x_advance;
        pen_y -= positions[i].y_advance;
    }
    run.advance = pen_x;
    return runs_.emplace(std::string(text), std::move(run)).first->second;
}

// The cache keeps the reference, so the caller must not destroy the result, and a later call may
// release it. The key compares exact doubles, so each new scale during a stretch adds an entry.
cairo_scaled_font_t* EmbeddedFace::scaled_font(double size, double sx, double sy) {
    const auto key = std::make_tuple(size, sx, sy);
    const auto found = scaled_fonts_.find(key);
    if (found != scaled_fonts_.end()) return found->second;
    if (scaled_fonts_.size() >= MAX_SCALED_FONTS) {
        for (auto& entry : scaled_fonts_) cairo_scaled_font_destroy(entry.second);
        scaled_fonts_.clear();
    }
    cairo_matrix_t font_matrix;
    cairo_matrix_init_scale(&font_matrix, size, size);
    cairo_matrix_t ctm;
    cairo_matrix_init_scale(&ctm, sx, sy);
    cairo_scaled_font_t* font =
        cairo_scaled_font_create(handles_->cairo_face, &font_matrix, &ctm, handles_->options);
    scaled_fonts_.emplace(key, font);
    return font;
}

}  // namespace orvella
