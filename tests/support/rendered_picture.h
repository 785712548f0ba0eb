#pragma once
// orvella-render's picture of the panel for given arguments, read back with cairo as 0x00RRGGBB words
// (premultiplied colour over black), row by row; empty when the tool or the reading fails. [Linux]

#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace orvella::test {

inline std::vector<std::uint32_t> rendered_picture(const std::string& render_tool,
                                                   const std::vector<std::string>& args, int& width,
                                                   int& height) {
    const std::filesystem::path png =
        std::filesystem::temp_directory_path() / ("orvella-render-" + std::to_string(getpid()) + ".png");
    std::vector<std::string> command{render_tool, "--png", png.string()};
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess tool(command);
    if (tool.wait_exit() != 0) return {};
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    std::filesystem::remove(png);
    std::vector<std::uint32_t> words;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        width = cairo_image_surface_get_width(image);
        height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
            for (int x = 0; x < width; ++x) words.push_back(row[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(image);
    return words;
}

}  // namespace orvella::test
