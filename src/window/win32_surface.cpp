/*
 * Keeps a pixel buffer for one window and copies it there on request. resize() has to succeed
 * before present() paints anything; after a failed one the buffer is empty and present() returns
 * at once.
 */
#include "window/win32_surface.h"

#include <new>

namespace orvella {

bool Win32Surface::resize(std::uint32_t width, std::uint32_t height) {
    // The old buffer goes first, so a failure below leaves a 0 by 0 surface without words, and a
    // success starts from zeros, not old pixels.
    width_ = height_ = 0;
    words_.clear();
    words_.shrink_to_fit();
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
    try {
        words_.assign(static_cast<std::size_t>(width) * height, 0u);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

void Win32Surface::present() {
    if (words_.empty()) return;
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width_);
    info.bmiHeader.biHeight = -static_cast<LONG>(height_);  // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, width_, height_, 0, 0, 0, height_, words_.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(window_, dc);
    // What was painted is current: no WM_PAINT for it.
    ValidateRect(window_, nullptr);
}

}  // namespace orvella
