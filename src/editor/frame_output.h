#pragma once
// Where a window's frames go: the scene text is rasterised when it changed and the cached pixmap is
// presented into the window's surface. The presenter steps are free functions over PresenterSurface,
// so they work with any window that can bind a surface.

#include <cstdint>
#include <memory>
#include <string_view>

#include "editor/frame_renderer.h"
#include "editor/pixmap.h"
#include "window/presenter_surface.h"
#include "window/shell_window.h"

namespace orvella {

// A surface bound to the window and sized to width x height; null when the window has no native
// handle or binding fails.
std::unique_ptr<PresenterSurface> create_surface(ShellWindow& window, std::uint32_t width,
                                                 std::uint32_t height);

// Gives the surface a buffer of width x height, except for no surface, a zero side, a side above
// 2,147,483,647 or the size it already has.
void resize_surface(PresenterSurface* surface, std::uint32_t width, std::uint32_t height);

// Converts the pixmap into the surface's buffer as a width x height frame (BACKDROP_COLOUR where the
// pixmap does not reach) and presents it. Nothing happens without a surface, before its first size,
// or when its buffer holds fewer than width x height words.
void present_pixmap(PresenterSurface* surface, std::uint32_t width, std::uint32_t height,
                    const Pixmap& pixmap);

// [window thread]
class FrameOutput {
  public:
    virtual ~FrameOutput() = default;
    // One frame's scene text at the window's device size.
    virtual void show(std::string_view text, std::uint32_t width, std::uint32_t height) = 0;
    // The device size changed: resize the surface; the next frame is rasterised afresh.
    virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
};

// The real output: a FrameRenderer's cache in front of the window's presenter surface.
class RenderedFrameOutput final : public FrameOutput {
  public:
    // Binds and sizes the window's surface (create_surface); the renderer loads the embedded face.
    RenderedFrameOutput(ShellWindow& window, std::uint32_t width, std::uint32_t height);
    explicit RenderedFrameOutput(std::unique_ptr<PresenterSurface> surface);

    void show(std::string_view text, std::uint32_t width, std::uint32_t height) override;
    void resize(std::uint32_t width, std::uint32_t height) override;

    const FrameRenderer& renderer() const { return renderer_; }
    PresenterSurface* surface() const { return surface_.get(); }

  private:
    FrameRenderer renderer_;
    std::unique_ptr<PresenterSurface> surface_;
};

}  // namespace orvella
