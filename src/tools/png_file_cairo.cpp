#include <cairo.h>

#include "tools/png_file.h"

namespace orvella {

bool write_png(const Pixmap& pixmap, const std::string& path) {
    // cairo only reads the pixels here; the surface wants a mutable pointer all the same.
    auto* data = const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(pixmap.words().data()));
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, static_cast<int>(pixmap.width()), static_cast<int>(pixmap.height()),
        static_cast<int>(pixmap.width() * 4));
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                         cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace orvella
