#pragma once
// A buffer of 0x00RRGGBB words bound to a window, which can be shown in it.
// [window thread] Used only on the thread that drives the window.

#include <cstdint>
#include <span>

namespace orvella {

class PresenterSurface {
  public:
    virtual ~PresenterSurface() = default;

    // Gives the surface a buffer of width x height words; the old buffer is dropped in any case.
    // False when the size cannot be had (the surface then has no buffer until a later resize works).
    virtual bool resize(std::uint32_t width, std::uint32_t height) = 0;
    // Size of the current buffer; 0 x 0 until a resize succeeded.
    virtual std::uint32_t width() const = 0;
    virtual std::uint32_t height() const = 0;
    // Rows top to bottom, index y * width + x. Empty without a buffer. Valid until the next resize or
    // present.
    virtual std::span<std::uint32_t> words() = 0;
    // Shows the buffer at the window's origin. Failures are dropped: the next frame presents again.
    virtual void present() = 0;
};

}  // namespace orvella
