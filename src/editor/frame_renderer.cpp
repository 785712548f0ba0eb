#include "editor/frame_renderer.h"

#include <cairo.h>
#include <pugixml.hpp>

#include <string_view>
#include <utility>

#include "editor/embedded_face.h"
#include "editor/scene_draw.h"

namespace orvella {

RenderOptions build_render_options() { return RenderOptions{std::make_shared<EmbeddedFace>(), 12.0}; }

std::optional<Pixmap> rasterise(std::string_view text, std::uint32_t width, std::uint32_t height,
                                RenderOptions& options, std::optional<Pixmap> recycled) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return std::nullopt;
  const pugi::xml_node root = document.document_element();
  if (std::string_view(root.name()) != "svg") return std::nullopt;

  std::optional<Pixmap> pixmap;
  if (recycled && recycled->width() == width && recycled->height() == height) {
    pixmap = std::move(recycled);
    pixmap->clear();
  } else {
    recycled.reset();
    pixmap = Pixmap::allocate(width, height);
    if (!pixmap) return std::nullopt;
  }

  const int stride = static_cast<int>(width * 4);
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixmap->words().data()),
                                          CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height), stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  // The panel is stretched over the whole device size; the two scales are independent.
  const float sx = static_cast<float>(width) / SCENE_WIDTH;
  const float sy = static_cast<float>(height) / SCENE_HEIGHT;
  cairo_scale(cr, sx, sy);
  draw_scene(cr, root, *options.face, options.default_font_size);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return pixmap;
}

FrameRenderer::FrameRenderer() : FrameRenderer(build_render_options()) {}

FrameRenderer::FrameRenderer(RenderOptions options) : render_options_(std::move(options)) {}

const Pixmap* FrameRenderer::render(std::string_view text, std::uint32_t width, std::uint32_t height) {
  if (text != cached_svg_) {
    cached_pixmap_ = rasterise(text, width, height, render_options_, std::move(cached_pixmap_));
    cached_svg_.assign(text);
  }
  return cached_pixmap();
}

}  // namespace orvella
