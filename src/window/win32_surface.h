#pragma once
// Presenter surface of a Win32 window: a buffer of 0RGB words, which in memory are exactly the
// bytes of a 32-bit top-down BI_RGB bitmap, blitted to the window's device context at the origin
// with SetDIBitsToDevice; the window's update region is then validated.

#include <windows.h>

#include <cstdint>
#include <span>
#include <vector>

#include "window/presenter_surface.h"

namespace orvella {

class Win32Surface final : public PresenterSurface {
  public:
    // Largest side a buffer may have, as for the window itself.
    static constexpr std::uint32_t MAX_SIDE = 32767;

    explicit Win32Surface(HWND window) : window_(window) {}

    bool resize(std::uint32_t width, std::uint32_t height) override;
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::span<std::uint32_t> words() override { return words_; }
    void present() override;

  private:
    HWND window_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint32_t> words_;
};

}  // namespace orvella
