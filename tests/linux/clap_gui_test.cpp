// The editor embedded as a host embeds it, under a private Xvfb: a host window of ours, the
// plug-in's child window in it, the frame loop driven by our timer and descriptor callbacks.

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clap/clap_test_host.h"
#include "clap/tilt_drag.h"
#include "support/xvfb_server.h"

namespace orvella::test {
namespace {

// The host's own window, on its own connection.
class HostWindow {
  public:
    HostWindow(std::uint16_t width, std::uint16_t height) {
        // A null display name makes XCB read DISPLAY, so the server must already be running.
        // xcb_connect reports failure through the connection's error state, not through a null
        // pointer.
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) throw std::runtime_error("no X connection");
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screen->black_pixel};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(connection_, window_);
        // The plug-in uses another connection, so the server must have created this window before
        // its id is handed over.
        xcb_aux_sync();
    }
    // Closing the connection also makes the server destroy the window.
    ~HostWindow() { xcb_disconnect(connection_); }

    xcb_window_t id() const { return window_; }

    std::vector<xcb_window_t> children() {
        // The round trip flushes this connection only; changes made by the plug-in's connection
        // may still arrive later, which is why callers poll with wait_for.
        xcb_aux_sync();
        std::vector<xcb_window_t> result;
        auto* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr);
        if (reply == nullptr) return result;
        const xcb_window_t* c = xcb_query_tree_children(reply);
        // The child list points into the reply, so it is copied before the reply is freed.
        result.assign(c, c + xcb_query_tree_children_length(reply));
        std::free(reply);
        return result;
    }

    std::pair<int, int> size_of(xcb_window_t window) {
        auto* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        // A failed query yields a size that no expected window has, so the comparison fails
        // instead of crashing.
        if (reply == nullptr) return {0, 0};
        const std::pair<int, int> size{reply->width, reply->height};
        std::free(reply);
        return size;
    }

    bool is_mapped(xcb_window_t window) {
        auto* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        if (reply == nullptr) return false;
        // A window that is mapped under an unmapped ancestor still counts as mapped.
        const bool mapped = reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
        return mapped;
    }

    // Number of distinct pixel values in the window's visible content.
    std::size_t distinct_pixels(xcb_window_t window, int width, int height) {
        auto* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        // The server refuses to read a window that is not viewable; that counts as no colours.
        if (reply == nullptr) return 0;
        const auto* words = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
        const int count = xcb_get_image_data_length(reply) / 4;
        std::vector<std::uint32_t> seen;
        // Looks at every seventh pixel and stops at sixteen colours, so the result is a capped
        // lower bound, enough for a "more than four" check.
        for (int i = 0; i < count && seen.size() < 16; i += 7) {
            // The top byte is not part of the colour and could make equal colours look different.
            const std::uint32_t w = words[i] & 0xFFFFFFu;
            if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
        }
        std::free(reply);
        return seen.size();
    }

  private:
    void xcb_aux_sync() {
        // The server handles a connection's requests in order, so any reply proves that the
        // earlier ones have been processed.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

// Drives the editor as a host's main loop would: descriptor callbacks when readable, timer ticks.
void pump(const PluginHandle& plugin, TestHost& host, std::chrono::milliseconds duration) {
    const auto* timer = plugin.ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    const auto* fd = plugin.ext<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        // Rebuilt on each pass because a callback may register or remove descriptors.
        std::vector<pollfd> watched;
        for (const auto& [descriptor, flags] : host.fds) watched.push_back({descriptor, POLLIN, 0});
        // With no descriptors this is just a wait of up to 5 ms.
        poll(watched.data(), watched.size(), 5);
        for (const pollfd& p : watched)
            if ((p.revents & POLLIN) != 0) fd->on_fd(plugin.get(), p.fd, CLAP_POSIX_FD_READ);
        // Iterates over a copy, since a tick may change the host's timer map. Each timer fires
        // once per pass whatever its period.
        for (const auto& [id, period] : std::map<clap_id, std::uint32_t>(host.timers))
            timer->on_timer(plugin.get(), id);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Polls for about two seconds, 200 tries of 10 ms, and returns as soon as the condition holds.
// Needed because window changes reach the server asynchronously.
bool wait_for(const std::function<bool()>& condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class ClapGui : public ::testing::Test {
  protected:
    // Member order matters: the server starts before the parent window connects to it, and
    // destruction in reverse closes that connection before the server goes away.
    XvfbServer xvfb;
    // Large enough for the panel at double scale, 1600 by 836.
    HostWindow parent{1800, 1000};
    TestHost host;

    const clap_plugin_gui_t& gui(const PluginHandle& plugin) {
        const auto* g = plugin.ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
        // Throwing ends the test cleanly where a null reference would crash the whole run.
        if (g == nullptr) throw std::runtime_error("no gui extension");
        return *g;
    }
    clap_window_t parent_window() const {
        clap_window_t w{};
        w.api = CLAP_WINDOW_API_X11;
        w.x11 = parent.id();
        return w;
    }
};

// Walks through the host's call order: create, set_scale, get_size, set_parent, show, hide,
// destroy. Running it twice on one plug-in instance shows that destroy leaves nothing that blocks
// a new create.
TEST_F(ClapGui, FullCycleTwiceAndEverythingUnregistered) {
    PluginHandle plugin(host);
    const auto& g = gui(plugin);
    EXPECT_TRUE(g.is_api_supported(plugin.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(g.is_api_supported(plugin.get(), CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(g.is_api_supported(plugin.get(), CLAP_WINDOW_API_WAYLAND, false));
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(g.get_preferred_api(plugin.get(), &api, &floating));
    EXPECT_STREQ(api, CLAP_WINDOW_API_X11);
    EXPECT_FALSE(floating);
    EXPECT_FALSE(g.create(plugin.get(), CLAP_WINDOW_API_X11, true));
    const clap_window_t window = parent_window();
    EXPECT_FALSE(g.set_parent(plugin.get(), &window));  // not created yet

    struct Round {
        double scale;
        std::uint32_t width, height;
    };
    // The base size 800 by 418 doubles to 1600 by 836. Returning to scale 1 in the second round
    // shows that the size follows the new scale.
    for (const Round round : {Round{2.0, 1600, 836}, Round{1.0, 800, 418}}) {
        ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE(g.create(plugin.get(), CLAP_WINDOW_API_X11, false));  // once
        // The timer is registered by create, before any window exists; the descriptor watch
        // follows only with set_parent.
        ASSERT_EQ(host.timers.size(), 1u);
        EXPECT_EQ(host.timers.begin()->second, 15u);
        // 1e300 is finite as a double but far beyond the largest float, about 3.4e38.
        for (const double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300})
            EXPECT_FALSE(g.set_scale(plugin.get(), bad)) << bad;
        ASSERT_TRUE(g.set_scale(plugin.get(), round.scale));
        std::uint32_t w = 0, h = 0;
        ASSERT_TRUE(g.get_size(plugin.get(), &w, &h));
        EXPECT_EQ(w, round.width);
        EXPECT_EQ(h, round.height);
        EXPECT_FALSE(g.can_resize(plugin.get()));

        ASSERT_TRUE(g.set_parent(plugin.get(), &window));
        EXPECT_FALSE(g.set_parent(plugin.get(), &window));  // one window per create
        EXPECT_EQ(host.fds.size(), 1u);
        EXPECT_FALSE(g.set_scale(plugin.get(), 3.0));  // refused while open
        // The refused scale must leave the reported size unchanged.
        ASSERT_TRUE(g.get_size(plugin.get(), &w, &h));
        EXPECT_EQ(w, round.width);
        EXPECT_TRUE(g.show(plugin.get()));
        // Nothing is painted without these callbacks, so the loop has to run before the pixels are
        // examined.
        pump(plugin, host, std::chrono::milliseconds(300));

        const auto children = parent.children();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(parent.size_of(children[0]),
                  (std::pair<int, int>(static_cast<int>(round.width), static_cast<int>(round.height))));
        // The panel was drawn: far more than one colour on screen.
        EXPECT_GT(parent.distinct_pixels(children[0], static_cast<int>(round.width),
                                         static_cast<int>(round.height)),
                  4u);
        EXPECT_TRUE(parent.is_mapped(children[0]));
        EXPECT_TRUE(g.hide(plugin.get()));
        // The unmap request travels over the plug-in's connection, so the effect is awaited rather
        // than checked at once.
        EXPECT_TRUE(wait_for([&] { return !parent.is_mapped(children[0]); }));
        EXPECT_TRUE(g.show(plugin.get()));
        EXPECT_TRUE(wait_for([&] { return parent.is_mapped(children[0]); }));

        g.destroy(plugin.get());
        // Leftover registrations would let the host call back into an editor that is gone.
        EXPECT_TRUE(host.timers.empty());
        EXPECT_TRUE(host.fds.empty());
        EXPECT_TRUE(wait_for([&] { return parent.children().empty(); }));
        g.destroy(plugin.get());  // a second destroy is harmless
    }
}

TEST_F(ClapGui, HostWithoutTimerSupportGetsNoEditor) {
    host.offer_timer_support = false;
    PluginHandle plugin(host);
    // Timer ticks drive the frame loop, so create refuses at once and registers nothing.
    EXPECT_FALSE(gui(plugin).create(plugin.get(), CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE(host.timers.empty());
}

TEST_F(ClapGui, BadParentsAreRefused) {
    PluginHandle plugin(host);
    const auto& g = gui(plugin);
    ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_X11, false));
    clap_window_t w = parent_window();
    // Three kinds of bad parent follow: the right API with a zero id, a valid id under another
    // platform's API, and no window structure at all.
    w.x11 = 0;
    EXPECT_FALSE(g.set_parent(plugin.get(), &w));
    w = parent_window();
    w.api = CLAP_WINDOW_API_WIN32;
    EXPECT_FALSE(g.set_parent(plugin.get(), &w));
    EXPECT_FALSE(g.set_parent(plugin.get(), nullptr));
    // No parent was accepted, so there is no window to show.
    EXPECT_FALSE(g.show(plugin.get()));
    EXPECT_TRUE(parent.children().empty());
    g.destroy(plugin.get());
    // Even an editor that never got a window must give back the timer taken in create.
    EXPECT_TRUE(host.timers.empty());
}

// A drag on the tilt knob reaches the host as a gesture with values, and the parameter follows.
// Without posix-fd support the editor reads its X events at each tick.
TEST_F(ClapGui, DragBecomesGestureEventsWithAndWithoutDescriptorWatch) {
    for (const bool fd_support : {true, false}) {
        // A fresh host per round keeps registrations and the flush counter from carrying over.
        TestHost local;
        local.offer_posix_fd_support = fd_support;
        PluginHandle plugin(local);
        const auto& g = gui(plugin);
        ASSERT_TRUE(g.create(plugin.get(), CLAP_WINDOW_API_X11, false));
        const clap_window_t window = parent_window();
        ASSERT_TRUE(g.set_parent(plugin.get(), &window));
        // The descriptor is watched only if the host offers support for it; otherwise the ticks
        // alone must pick up the input.
        EXPECT_EQ(local.fds.size(), fd_support ? 1u : 0u);
        pump(plugin, local, std::chrono::milliseconds(100));
        const auto children = parent.children();
        ASSERT_EQ(children.size(), 1u);

        // The tilt knob's cap sits at (350, 238); dragging up by 40 units turns it by 0.2.
        const std::string child = std::to_string(children[0]);
        // Coordinates are relative to the child window. No scale was set, so the pointer moving
        // from y 238 to 198 is 40 pixels and also 40 units, split into two moves with the button
        // held.
        const std::string command = "xdotool mousemove --sync --window " + child + " 350 238 mousedown 1 " +
                                    "mousemove --window " + child + " 350 218 mousemove --window " + child +
                                    " 350 198 mouseup 1";
        // The command finishes before the plug-in runs again, so its input waits in the X
        // connection until the next pump.
        ASSERT_EQ(std::system(command.c_str()), 0);
        pump(plugin, local, std::chrono::milliseconds(300));
        // The editor must ask the host for a flush, so that the gesture can leave the plug-in
        // without audio processing.
        EXPECT_GT(local.flush_requests, 0);

        expect_one_tilt_drag_gesture(plugin);
        g.destroy(plugin.get());
        // The old window must be gone first, because the next round expects exactly one child in
        // the same parent.
        EXPECT_TRUE(wait_for([&] { return parent.children().empty(); }));
    }
}

}  // namespace
}  // namespace orvella::test
