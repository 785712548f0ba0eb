/*
 * Talks to the X server over its own connection, separate from the program under test, so it sees
 * only what the server holds. A test usually starts with find, whose window id the other calls
 * take. The queries block until the server answers and turn a missing reply into an empty or zero
 * result, while the close request is sent without waiting for an effect. The two free functions
 * start xdotool as a separate process and need no ProgramDisplay.
 */
#pragma once
// What a window manager would see of the display the program's window is on: top-level windows by title,
// their size and pixels, the close request it sends, and pointer input through xdotool (XTEST).

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orvella::test {

class ProgramDisplay {
  public:
    // The null name makes xcb use DISPLAY. xcb_connect returns an object even on failure, hence
    // the separate error check.
    ProgramDisplay() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) throw std::runtime_error("no X connection");
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~ProgramDisplay() { xcb_disconnect(connection_); }

    // The top-level window titled `title`, or 0.
    xcb_window_t find(const std::string& title) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (tree == nullptr) return 0;
        xcb_window_t found = 0;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // Only direct children of the root are examined, so a window reparented into a window
        // manager's frame is not among them. The first match ends the loop.
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i) {
            // Any property type is accepted, so the title's encoding does not matter to the
            // request. The length 256 counts 32-bit units, so at most 1024 bytes are fetched and a
            // longer title cannot match.
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
                nullptr);
            if (name != nullptr) {
                // The value has no terminating zero, so the string is built from its length. A
                // window without a title gives an empty string.
                const std::string text(static_cast<const char*>(xcb_get_property_value(name)),
                                       static_cast<std::size_t>(xcb_get_property_value_length(name)));
                if (text == title) found = children[i];
                std::free(name);
            }
        }
        std::free(tree);
        return found;
    }

    std::pair<int, int> size(xcb_window_t window) {
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        // No reply, for instance because the window is gone, gives 0 by 0.
        if (g == nullptr) return {0, 0};
        const std::pair<int, int> result{g->width, g->height};
        std::free(g);
        return result;
    }

    // The smallest and largest size the window asks for in WM_NORMAL_HINTS, when it gives both.
    std::optional<std::array<int, 4>> fixed_size(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr);
        if (reply == nullptr) return std::nullopt;
        std::optional<std::array<int, 4>> result;
        const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The flag bits for minimum and maximum size, together 0x30. A window that sets only 0x10
        // gives no result.
        constexpr std::uint32_t SMALLEST_AND_LARGEST = (1u << 4) | (1u << 5);
        // A complete WM_SIZE_HINTS is 18 words, 72 bytes. The length is checked before words is
        // read, since an absent property has no data.
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 18 * 4 &&
            (words[0] & SMALLEST_AND_LARGEST) == SMALLEST_AND_LARGEST) {
            // Minimum width and height, then maximum width and height. A window that cannot be
            // resized has the first pair equal to the second.
            result = {static_cast<int>(words[5]), static_cast<int>(words[6]), static_cast<int>(words[7]),
                      static_cast<int>(words[8])};
        }
        std::free(reply);
        return result;
    }

    // The window's pixels as 0x00RRGGBB words, row by row; empty when the server refuses.
    std::vector<std::uint32_t> read_pixels(xcb_window_t window, std::uint16_t width, std::uint16_t height) {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(
                connection_,
                xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
                nullptr),
            &std::free);
        if (!reply) return {};
        const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
        // Takes four bytes per pixel and rows without gaps, as on the usual 24-bit display: 400 by
        // 300 gives 120000 words. The copy outlives the reply.
        std::vector<std::uint32_t> words(data, data + std::size_t{width} * height);
        // The top byte carries no colour, so it is cleared to let pixels compare equal: 0xFF102030
        // becomes 0x00102030.
        for (std::uint32_t& word : words) word &= 0xFFFFFF;
        return words;
    }

    // WM_DELETE_WINDOW through WM_PROTOCOLS, as a window manager's close button sends it.
    void request_close(xcb_window_t window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window, whatever events it selected.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        // xcb only buffers the event, and no reply is awaited here that would push it out.
        xcb_flush(connection_);
    }

  private:
    xcb_atom_t atom(const char* name) {
        // The 0 asks the server to create the atom if it does not exist yet.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return result;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// Runs xdotool with `arguments` (a shell word list); true when it succeeded.
inline bool xdotool(const std::string& arguments) {
    return std::system(("xdotool " + arguments).c_str()) == 0;
}

// A left-button drag as the pointer delivers it, through xdotool (XTEST).
inline void drag(xcb_window_t window, int x, int from_y, int to_y) {
    // One xdotool call does the whole gesture, with coordinates relative to the window: from_y 200
    // and to_y 100 press at 200 and release 100 pixels higher.
    const std::string w = std::to_string(window);
    const std::string command = "xdotool mousemove --window " + w + " " + std::to_string(x) + " " +
                                std::to_string(from_y) + " mousedown 1 mousemove --window " + w + " " +
                                std::to_string(x) + " " + std::to_string(to_y) + " mouseup 1";
    // A failure here returns from drag only; the calling test carries on, marked as failed.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace orvella::test
