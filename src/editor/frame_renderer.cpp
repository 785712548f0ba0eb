/*
 * Turns scene text into pixels and keeps the latest result. FrameRenderer::render compares the
 * text with the last one and, when it differs, has rasterise parse it, check its root and draw it
 * through a temporary cairo surface laid over the pixmap's own words. The cache is keyed on text
 * alone, so forget_text must come before a render of the same text at a new size.
 */
#include "editor/frame_renderer.h"

#include <cairo.h>

#include <pugixml.hpp>
#include <string_view>
#include <utility>

#include "editor/embedded_face.h"
#include "editor/scene_draw.h"

namespace orvella {

RendererOptions build_render_options() {
    return RendererOptions{std::make_shared<EmbeddedFace>(), 12.0};
}

std::optional<Pixmap> rasterise(std::string_view text, std::uint32_t width, std::uint32_t height,
                                RendererOptions& options, std::optional<Pixmap> recycled) {
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        text.data(), text.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    if (!parsed) return std::nullopt;
    // Parsed as a fragment so that text outside the root shows up to be refused: a document has
    // exactly one top-level element, the svg element, and no character data beside it.
    int top_level_elements = 0;
    // Whitespace-only text is dropped by parse_default, so line breaks around the root pass, while
    // "x<svg/>" is refused here.
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return std::nullopt;
        top_level_elements += node.type() == pugi::node_element;
    }
    const pugi::xml_node root = document.document_element();
    if (top_level_elements != 1 || std::string_view(root.name()) != "svg") return std::nullopt;

    std::optional<Pixmap> pixmap;
    if (recycled && recycled->width() == width && recycled->height() == height) {
        pixmap = std::move(recycled);
        // Drawing blends over what the words already hold, so the previous frame must go first.
        pixmap->clear();
    } else {
        // Frees the old frame before allocating, so that two frames are not held at once.
        recycled.reset();
        pixmap = Pixmap::allocate(width, height);
        if (!pixmap) return std::nullopt;
    }

    // No pixmap side exceeds 32767, so the stride is at most 131,068 bytes and the casts to int
    // keep their values.
    const int stride = static_cast<int>(width * 4);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixmap->words().data()), CAIRO_FORMAT_ARGB32,
        static_cast<int>(width), static_cast<int>(height), stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    // The panel is stretched over the whole device size; the two scales are independent.
    const float sx = static_cast<float>(width) / static_cast<float>(PANEL_WIDTH);
    const float sy = static_cast<float>(height) / static_cast<float>(PANEL_HEIGHT);
    cairo_scale(cr, sx, sy);
    draw_scene(cr, root, *options.face, options.default_font_size);
    cairo_destroy(cr);
    // Finishes pending drawing before the words are read directly. The surface only borrows them,
    // so it is destroyed before the pixmap is handed on.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return pixmap;
}

FrameRenderer::FrameRenderer() : FrameRenderer(build_render_options()) {}

FrameRenderer::FrameRenderer(RendererOptions options) : render_options_(std::move(options)) {}

const Pixmap* FrameRenderer::render(std::string_view text, std::uint32_t width, std::uint32_t height) {
    if (text != cached_svg_) {
        cached_pixmap_ = rasterise(text, width, height, render_options_, std::move(cached_pixmap_));
        // Stored after a failure too, so that a bad text repeated at each frame is not parsed
        // again.
        cached_svg_.assign(text);
    }
    return cached_pixmap();
}

}  // namespace orvella
