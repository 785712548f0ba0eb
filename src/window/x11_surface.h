#pragma once
// Presenter surface of an X11 window: a MIT-SHM image of 0RGB words when the server shares memory
// with us, else plain PutImage requests cut into row bands that fit the server's request limit.

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "window/presenter_surface.h"

namespace orvella {

class X11Surface;

struct X11SurfaceTarget {
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    std::uint8_t depth = 24;
    bool use_shm = false;
    // Called once from the destructor, so the owner stops routing completion events here.
    std::function<void(X11Surface*)> on_destroy;
};

class X11Surface final : public PresenterSurface {
  public:
    // Largest side an X11 window (and so this buffer) can have.
    static constexpr std::uint32_t MAX_SIDE = 32767;

    explicit X11Surface(X11SurfaceTarget target);
    ~X11Surface() override;
    X11Surface(const X11Surface&) = delete;
    X11Surface& operator=(const X11Surface&) = delete;

    bool resize(std::uint32_t width, std::uint32_t height) override;
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::span<std::uint32_t> words() override;
    void present() override;

    // The server finished reading the shared image of a put (a ShmCompletion event).
    void on_shm_completion(const xcb_shm_completion_event_t& event);
    bool uses_shm() const { return shm_words_ != nullptr; }

  private:
    bool attach_shm(std::size_t bytes);
    void detach_shm();
    void present_in_bands();

    X11SurfaceTarget target_;
    xcb_gcontext_t gc_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    // Shared image, when in use.
    xcb_shm_seg_t shm_seg_ = 0;
    std::uint32_t* shm_words_ = nullptr;
    // The server may still be reading the shared image; the low 16 bits of the put's sequence number.
    bool shm_busy_ = false;
    std::uint16_t shm_put_sequence_ = 0;
    // Plain image otherwise.
    std::vector<std::uint32_t> heap_words_;
};

}  // namespace orvella
