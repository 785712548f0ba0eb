/*
 * Carries a frame from scene text to the window: the renderer turns the text into a pixmap, which
 * is converted into the surface's buffer and presented. A window without a surface is a normal
 * state, and the surface functions then do nothing.
 */
#include "editor/frame_output.h"

#include <utility>

#include "editor/pixmap_words.h"

namespace orvella {

std::unique_ptr<PresenterSurface> create_surface(ShellWindow& window, std::uint32_t width,
                                                 std::uint32_t height) {
    if (window.native_handle() == 0) return nullptr;
    std::unique_ptr<PresenterSurface> surface = window.bind_surface();
    // Binding may have returned null, which resize_surface ignores.
    resize_surface(surface.get(), width, height);
    return surface;
}

void resize_surface(PresenterSurface* surface, std::uint32_t width, std::uint32_t height) {
    constexpr std::uint32_t MAX_SIDE = 2147483647;
    if (surface == nullptr || width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) return;
    if (surface->width() == width && surface->height() == height) return;
    surface->resize(width, height);
}

void present_pixmap(PresenterSurface* surface, std::uint32_t width, std::uint32_t height,
                    const Pixmap& pixmap) {
    if (surface == nullptr || surface->width() == 0 || surface->height() == 0) return;
    const std::span<std::uint32_t> words = surface->words();
    // When the conversion fails, nothing is presented for this frame.
    if (!pixmap_to_words(pixmap, width, height, words)) return;
    surface->present();
}

RenderedFrameOutput::RenderedFrameOutput(ShellWindow& window, std::uint32_t width, std::uint32_t height)
    : surface_(create_surface(window, width, height)) {}

RenderedFrameOutput::RenderedFrameOutput(std::unique_ptr<PresenterSurface> surface)
    : surface_(std::move(surface)) {}

void RenderedFrameOutput::show(std::string_view text, std::uint32_t width, std::uint32_t height) {
    // An unchanged text still gets presented, from the cached pixmap; a text that cannot be
    // rendered presents nothing.
    if (const Pixmap* pixmap = renderer_.render(text, width, height))
        present_pixmap(surface_.get(), width, height, *pixmap);
}

void RenderedFrameOutput::resize(std::uint32_t width, std::uint32_t height) {
    resize_surface(surface_.get(), width, height);
    // The renderer's cache compares the text alone, so without this the same text would bring back
    // a pixmap of the old size.
    renderer_.forget_text();
}

}  // namespace orvella
