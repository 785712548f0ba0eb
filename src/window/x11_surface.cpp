#include "window/x11_surface.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace orvella {

X11Surface::X11Surface(X11SurfaceTarget target) : target_(std::move(target)) {
    gc_ = xcb_generate_id(target_.connection);
    const std::uint32_t mask = XCB_GC_GRAPHICS_EXPOSURES;
    const std::uint32_t values[] = {0};
    xcb_create_gc(target_.connection, gc_, target_.window, mask, values);
}

X11Surface::~X11Surface() {
    detach_shm();
    xcb_free_gc(target_.connection, gc_);
    xcb_flush(target_.connection);
    if (target_.on_destroy) target_.on_destroy(this);
}

bool X11Surface::resize(std::uint32_t width, std::uint32_t height) {
    // The old buffer goes in every case: a frame of the new size must never be laid into a buffer
    // of another shape.
    detach_shm();
    heap_words_ = {};
    width_ = height_ = 0;
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) return false;
    const std::size_t count = std::size_t{width} * height;
    if (!(target_.use_shm && attach_shm(count * sizeof(std::uint32_t)))) {
        // Shared memory failed once (another host, a container's private IPC): stay with plain images.
        target_.use_shm = false;
        try {
            heap_words_.resize(count);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    width_ = width;
    height_ = height;
    return true;
}

bool X11Surface::attach_shm(std::size_t bytes) {
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) return false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(target_.connection);
    const xcb_void_cookie_t cookie =
        xcb_shm_attach_checked(target_.connection, seg, static_cast<std::uint32_t>(id), 1);
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
        xcb_request_check(target_.connection, cookie), &std::free);
    // The server holds its own attachment now (or never will): the segment goes away with the last detach,
    // even if this process dies.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        shmdt(address);
        return false;
    }
    shm_seg_ = seg;
    shm_words_ = static_cast<std::uint32_t*>(address);
    shm_busy_ = false;
    return true;
}

void X11Surface::detach_shm() {
    if (shm_words_ == nullptr) return;
    // Detaching is ordered after any put still in the server's queue, so the segment stays valid for it.
    xcb_shm_detach(target_.connection, shm_seg_);
    xcb_flush(target_.connection);
    shmdt(shm_words_);
    shm_words_ = nullptr;
    shm_busy_ = false;
}

std::span<std::uint32_t> X11Surface::words() {
    if (shm_words_ != nullptr) {
        if (shm_busy_) {
            // The completion has not come back yet: a round trip proves the server is done with the put.
            std::free(xcb_get_input_focus_reply(target_.connection, xcb_get_input_focus(target_.connection),
                                                nullptr));
            shm_busy_ = false;
        }
        return {shm_words_, std::size_t{width_} * height_};
    }
    return heap_words_;
}

void X11Surface::present() {
    if (width_ == 0 || height_ == 0) return;
    if (shm_words_ != nullptr) {
        const auto w = static_cast<std::uint16_t>(width_);
        const auto h = static_cast<std::uint16_t>(height_);
        const xcb_void_cookie_t cookie =
            xcb_shm_put_image(target_.connection, target_.window, gc_, w, h, 0, 0, w, h, 0, 0, target_.depth,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, 1, shm_seg_, 0);
        shm_busy_ = true;
        shm_put_sequence_ = static_cast<std::uint16_t>(cookie.sequence);
    } else {
        present_in_bands();
    }
    xcb_flush(target_.connection);
}

void X11Surface::present_in_bands() {
    // A 2x frame is 5.3 MB, more than many servers take in one request.
    constexpr std::size_t PUT_IMAGE_HEADER_BYTES = 24;
    const std::size_t limit = std::size_t{xcb_get_maximum_request_length(target_.connection)} * 4;
    const std::size_t row_bytes = std::size_t{width_} * 4;
    const std::size_t rows_per_band = std::max<std::size_t>(1, (limit - PUT_IMAGE_HEADER_BYTES) / row_bytes);
    for (std::uint32_t top = 0; top < height_;) {
        const auto rows = static_cast<std::uint32_t>(std::min<std::size_t>(rows_per_band, height_ - top));
        const auto* data =
            reinterpret_cast<const std::uint8_t*>(heap_words_.data() + std::size_t{top} * width_);
        xcb_put_image(target_.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target_.window, gc_,
                      static_cast<std::uint16_t>(width_), static_cast<std::uint16_t>(rows), 0,
                      static_cast<std::int16_t>(top), 0, target_.depth,
                      static_cast<std::uint32_t>(rows * row_bytes), data);
        top += rows;
    }
}

void X11Surface::on_shm_completion(const xcb_shm_completion_event_t& event) {
    // A completion of an earlier put (already waited for) must not free the image of a later one.
    if (shm_words_ != nullptr && event.shmseg == shm_seg_ && event.sequence == shm_put_sequence_)
        shm_busy_ = false;
}

}  // namespace orvella
