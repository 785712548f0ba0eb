// The editor embedded as an X11 host embeds it, under a private Xvfb: a host window of ours, the
// plug-in's child window in it, the frame loop driven by our timer and descriptor callbacks. The
// cases every system shares are in clap/clap_gui_cases.cpp; this system's own follow them.

#include <gtest/gtest.h>
#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "clap/clap_gui_cases.h"
#include "support/xvfb_server.h"

namespace orvella::test {
namespace {

// The host's own window, on its own connection.
class HostWindow {
  public:
    HostWindow(std::uint16_t width, std::uint16_t height) {
        // Without a name, the display comes from the DISPLAY variable, so the private server must
        // be running and set there by now.
        connection_ = xcb_connect(nullptr, nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        if (xcb_connection_has_error(connection_) != 0) throw std::runtime_error("no X connection");
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        // The id is made on this side, without asking the server. The window behind it exists only
        // once the request below has been processed.
        window_ = xcb_generate_id(connection_);
        const std::uint32_t values[] = {screen->black_pixel};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        // A child can be seen, and its pixels read back, only while its parent is mapped too.
        xcb_map_window(connection_, window_);
        // The plug-in uses the id over another connection, and the server keeps no order between
        // connections. The window therefore has to exist before the id is given away.
        xcb_aux_sync();
    }
    // The server destroys a client's windows when its connection closes.
    ~HostWindow() { xcb_disconnect(connection_); }

    xcb_window_t id() const { return window_; }

    // A window of this connection's, made and destroyed again.
    xcb_window_t gone_window() {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // Leaves a well-formed id with no window behind it, for trying a parent that has vanished.
        xcb_destroy_window(connection_, window);
        xcb_aux_sync();
        return window;
    }

    std::vector<xcb_window_t> children() {
        xcb_aux_sync();
        std::vector<xcb_window_t> result;
        auto* reply = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window_), nullptr);
        if (reply == nullptr) return result;
        const xcb_window_t* c = xcb_query_tree_children(reply);
        // The list lies inside the reply, so it is copied before the reply is freed. Replies
        // belong to the caller.
        result.assign(c, c + xcb_query_tree_children_length(reply));
        std::free(reply);
        return result;
    }

    bool exists(xcb_window_t window) {
        // For an unknown window the server sends an error in place of the geometry, and the reply
        // is null.
        auto* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        std::free(reply);
        return reply != nullptr;
    }

    std::pair<int, int> size_of(xcb_window_t window) {
        auto* reply = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        // A window that is gone counts as 0 by 0.
        if (reply == nullptr) return {0, 0};
        const std::pair<int, int> size{reply->width, reply->height};
        std::free(reply);
        return size;
    }

    bool is_mapped(xcb_window_t window) {
        auto* reply = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr);
        if (reply == nullptr) return false;
        // A mapped window inside an unmapped parent also counts, because only the window's own
        // state is compared.
        const bool mapped = reply->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(reply);
        return mapped;
    }

    // Number of distinct pixel values in the window's visible content.
    std::size_t distinct_pixels(xcb_window_t window, int width, int height) {
        // The server refuses the request when the window is not viewable or the area reaches
        // outside it, and the result is then 0.
        auto* reply = xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
            nullptr);
        if (reply == nullptr) return 0;
        const auto* words = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
        // Counts on 32 bits for each pixel.
        const int count = xcb_get_image_data_length(reply) / 4;
        std::vector<std::uint32_t> seen;
        // Looks at every seventh pixel and stops at 16 different values, which keeps the search
        // short. The result is a lower bound for telling a drawn panel from a blank one, not a
        // true count.
        for (int i = 0; i < count && seen.size() < 16; i += 7) {
            // Drops the top byte, which is no part of the colour.
            const std::uint32_t w = words[i] & 0xFFFFFFu;
            if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
        }
        std::free(reply);
        return seen.size();
    }

  private:
    void xcb_aux_sync() {
        // The server handles a connection's requests in order, so once this small question is
        // answered, everything sent before it has been done. The answer itself is not used.
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = 0;
};

// Drives the editor as a host's main loop would: descriptor callbacks when readable, timer ticks.
void pump_once(const PluginHandle& plugin, TestHost& host) {
    // Each pass polls the descriptors, then fires every timer once whatever its period, then
    // sleeps. It takes at least 10 ms, so a period of 15 ms is only roughly kept.
    const auto* timer = plugin.ext<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    const auto* fd = plugin.ext<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
    std::vector<pollfd> watched;
    // Copied out of the host's table, so a callback may register or remove descriptors without
    // disturbing the loop below.
    for (const auto& [descriptor, flags] : host.fds) watched.push_back({descriptor, POLLIN, 0});
    // Waits 5 ms at most, so timers still run when no event arrives. With nothing to watch it is
    // just a short sleep.
    poll(watched.data(), watched.size(), 5);
    for (const pollfd& p : watched)
        if ((p.revents & POLLIN) != 0) fd->on_fd(plugin.get(), p.fd, CLAP_POSIX_FD_READ);
    // Runs over a copy, because a tick may add or remove timers and would otherwise invalidate the
    // iteration.
    for (const auto& [id, period] : std::map<clap_id, std::uint32_t>(host.timers))
        timer->on_timer(plugin.get(), id);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class X11Host final : public HostSystem {
  public:
    const char* api() const override { return CLAP_WINDOW_API_X11; }
    clap_window_t parent() const override { return window_of(parent_.id()); }
    clap_window_t gone_parent() override { return window_of(parent_.gone_window()); }
    // One timer for the frames, and the X connection's descriptor where the host watches descriptors.
    std::vector<std::uint32_t> timer_periods(const TestHost&) const override { return {15}; }
    std::size_t watched_descriptors(const TestHost& host) const override {
        return host.offer_posix_fd_support ? 1 : 0;
    }

    std::vector<SystemWindow> children() override {
        const auto ids = parent_.children();
        return {ids.begin(), ids.end()};
    }
    bool exists(SystemWindow window) override { return parent_.exists(id(window)); }
    std::pair<int, int> size_of(SystemWindow window) override { return parent_.size_of(id(window)); }
    bool is_visible(SystemWindow window) override { return parent_.is_mapped(id(window)); }
    // The server applies requests on its own time.
    bool settles(const std::function<bool()>& condition) override {
        // 200 tries 10 ms apart give the server about 2 seconds. The plug-in is not pumped
        // meanwhile, so this suits only requests that are already sent.
        for (int i = 0; i < 200; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    bool run_until(const PluginHandle& plugin, TestHost& host, const std::function<bool()>& done) override {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested before the first pass, so one that already holds costs nothing.
        // After 5 seconds the answer is false.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            pump_once(plugin, host);
        }
        return true;
    }
    void run_for(const PluginHandle& plugin, TestHost& host, std::chrono::milliseconds span) override {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) pump_once(plugin, host);
    }

    // The panel was drawn: far more than one colour on screen.
    void expect_panel_shown(const PluginHandle& plugin, TestHost& host, SystemWindow window,
                            double) override {
        const auto [width, height] = size_of(window);
        const auto colours = [&] { return parent_.distinct_pixels(id(window), width, height); };
        // The result is dropped on purpose: the check below decides, and prints the number of
        // colours when it fails.
        run_until(plugin, host, [&] { return colours() > 4; });
        EXPECT_GT(colours(), 4u);
    }

    // xdotool's input, then the loop until the editor has read it all.
    void drag(const PluginHandle& plugin, TestHost& host, SystemWindow window,
              const std::vector<PanelPoint>& path) override {
        // Positions are given relative to the child window, so the path stays in the panel's own
        // coordinates. It needs at least one point.
        const std::string child = std::to_string(id(window));
        const auto at = [&](PanelPoint p) {
            return " --window " + child + " " + std::to_string(p.x) + " " + std::to_string(p.y);
        };
        // All steps go into one command. A path from 10,20 to 10,5 gives a move to 10 20, button 1
        // down, a move to 10 5 and button 1 up. The first move waits for the pointer to arrive, so
        // that the press lands on the right spot.
        std::string command = "xdotool mousemove --sync" + at(path.front()) + " mousedown 1";
        for (std::size_t i = 1; i < path.size(); ++i) command += " mousemove" + at(path[i]);
        command += " mouseup 1";
        // Returns when xdotool has finished, so the whole drag is waiting before the loop runs
        // again.
        ASSERT_EQ(std::system(command.c_str()), 0);
        // A flush request is the first sign that the editor has turned input into parameter
        // events. The extra 300 ms lets it read the rest of the drag.
        run_until(plugin, host, [&] { return host.flush_requests > 0; });
        run_for(plugin, host, std::chrono::milliseconds(300));
    }

  private:
    static xcb_window_t id(SystemWindow window) { return static_cast<xcb_window_t>(window); }
    static clap_window_t window_of(xcb_window_t id) {
        clap_window_t w{};
        w.api = CLAP_WINDOW_API_X11;
        w.x11 = id;
        return w;
    }

    // Must stay above the window: members are built in order and destroyed in reverse, so the
    // server is up before the window connects and outlives it.
    XvfbServer xvfb_;
    HostWindow parent_{1800, 1000};
};

}  // namespace

// Outside the unnamed namespace, so that the shared cases can link to it without knowing the
// class. Each call starts a new server and host window.
std::unique_ptr<HostSystem> make_host_system() {
    return std::make_unique<X11Host>();
}

namespace {

TEST_F(ClapGui, HostWithoutTimerSupportGetsNoEditor) {
    // Set before the plug-in is created, so that it never sees a host with timers.
    host.offer_timer_support = false;
    PluginHandle plugin(host);
    EXPECT_FALSE(gui(plugin).create(plugin.get(), CLAP_WINDOW_API_X11, false));
    // A refused editor must leave nothing registered with the host.
    EXPECT_TRUE(host.timers.empty());
}

// Without posix-fd support the editor reads its X events at each tick.
TEST_F(ClapGui, DragBecomesGestureEventsWithoutDescriptorWatch) {
    host.offer_posix_fd_support = false;
    // The shared case runs unchanged; only the host differs, so the same gesture has to come out
    // of ticks alone.
    expect_drag_becomes_one_gesture(host);
}

}  // namespace
}  // namespace orvella::test
