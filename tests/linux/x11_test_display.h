#pragma once
// The test's own view of a private X server: a second connection for making parent windows,
// reading pixels back and sending what a window manager or host would send, plus synthetic input.

#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "window/x11_window_shell.h"

namespace orvella::test {

class TestDisplay {
  public:
    TestDisplay() : connection_(xcb_connect(nullptr, nullptr)) {
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~TestDisplay() { xcb_disconnect(connection_); }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return screen_->root; }

    // A mapped window as a host would give us; depth 32 when asked and available, else the root's.
    xcb_window_t make_parent(std::uint16_t width, std::uint16_t height, bool depth32 = false) {
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_visualid_t visual = screen_->root_visual;
        std::uint8_t depth = XCB_COPY_FROM_PARENT;
        xcb_colormap_t colormap = 0;
        if (depth32) {
            for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d))
                if (d.data->depth == 32 && xcb_depth_visuals_iterator(d.data).rem) {
                    visual = xcb_depth_visuals_iterator(d.data).data->visual_id;
                    depth = 32;
                }
            if (depth == 32) {
                colormap = xcb_generate_id(connection_);
                xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap, screen_->root, visual);
            }
        }
        const std::uint32_t values[] = {0, 0, colormap};
        const std::uint32_t mask =
            depth == 32 ? XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP : 0;
        xcb_create_window(connection_, depth, window, screen_->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask, mask ? values : nullptr);
        xcb_map_window(connection_, window);
        xcb_flush(connection_);
        return window;
    }
    bool has_depth32() const {
        for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d))
            if (d.data->depth == 32 && xcb_depth_visuals_iterator(d.data).rem) return true;
        return false;
    }

    // Pixels of a window region as 0x00RRGGBB words (empty when the server refuses).
    std::vector<std::uint32_t> read_pixels(xcb_window_t window, std::int16_t x, std::int16_t y,
                                           std::uint16_t width, std::uint16_t height) {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(
                connection_,
                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, width, height, ~0u),
                nullptr),
            &std::free);
        if (!reply) return {};
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
        std::vector<std::uint32_t> words(data, data + std::size_t{width} * height);
        for (auto& w : words) w &= 0xFFFFFF;
        return words;
    }

    // Waits until the server has handled everything this connection sent.
    void sync() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    // The window that has the keyboard focus.
    xcb_window_t focus() {
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), &std::free);
        return reply ? reply->focus : XCB_NONE;
    }
    bool exists(xcb_window_t window) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
        return reply != nullptr;
    }
    // Requests of other clients reach the server in their own time: waits up to a second for `done`.
    static bool eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 100; ++i) {
            if (done()) return true;
            poll(nullptr, 0, 10);
        }
        return done();
    }

  private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
};

// Runs xdotool against the private server; true when it succeeded.
inline bool xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ChildProcess process(args);
    return process.wait_exit() == 0;
}

// Dispatches the shell's events until `done` holds or a few seconds pass.
inline bool pump_until(X11WindowShell& shell, const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(4000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        shell.dispatch();
        if (done()) return true;
        pollfd p{shell.poll_fd(), POLLIN, 0};
        poll(&p, 1, 10);
    }
    shell.dispatch();
    return done();
}

}  // namespace orvella::test
