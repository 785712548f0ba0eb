#pragma once
// Scene text to pixels: the renderer options with the embedded face, rasterising a scene document
// into a pixmap stretched over the device size, and the per-window cache of the last frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/pixmap.h"
#include "panel/panel_size.h"

namespace orvella {

class EmbeddedFace;

struct RendererOptions {
    // The only face there is: every font family in a scene is set in it. Shared by copies of the options.
    std::shared_ptr<EmbeddedFace> face;
    double default_font_size = 12.0;
};

// Loads the compiled-in face; no file is read and no system font is consulted.
RendererOptions build_render_options();

// Parses `text` and draws it into a new width x height pixmap under the scale transform
// (width / PANEL_WIDTH, height / PANEL_HEIGHT): the panel space every scene is drawn in, stretched
// over the device size. Nothing for text that is not a well-formed SVG document and for
// a size that cannot be allocated (a zero side, or too large). `recycled`, when it has the same
// size, lends its storage to the result so that a redraw does not allocate a fresh frame.
std::optional<Pixmap> rasterise(std::string_view text, std::uint32_t width, std::uint32_t height,
                                RendererOptions& options, std::optional<Pixmap> recycled = std::nullopt);

// Keeps the last scene text and its pixmap so that an unchanged frame is not rasterised again.
// [window thread]
class FrameRenderer {
  public:
    FrameRenderer();
    explicit FrameRenderer(RendererOptions options);

    // Rasterises `text` at width x height when it differs from the text of the last rasterisation
    // and caches the result, a failure included. Returns the cached pixmap, or null when the last
    // text gave none.
    const Pixmap* render(std::string_view text, std::uint32_t width, std::uint32_t height);

    // Empties the cached text, so that the next render rasterises afresh (after a size change).
    void forget_text() { cached_svg_.clear(); }

    const std::string& cached_svg() const { return cached_svg_; }
    const Pixmap* cached_pixmap() const { return cached_pixmap_ ? &*cached_pixmap_ : nullptr; }
    RendererOptions& render_options() { return render_options_; }

  private:
    RendererOptions render_options_;
    std::string cached_svg_;
    std::optional<Pixmap> cached_pixmap_;
};

}  // namespace orvella
