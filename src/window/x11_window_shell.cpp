/*
 * Runs one X11 window on its own xcb connection and turns what the server sends into events for
 * the window's handler. `create` connects, picks a visual, makes the window and puts the
 * connection and the wake handle behind one epoll descriptor. `dispatch` drains the queue through
 * `handle` and then sends what the events left pending, while `run` paces frame ticks and sleeps
 * in between. Surfaces from `bind_surface` belong to the caller; `surfaces_` holds plain pointers
 * to them so that shared-memory completions find their way back. Capture is mere bookkeeping on
 * button state, since the server does the real pointer grab.
 */
#include "window/x11_window_shell.h"

#include <sys/epoll.h>
#include <xcb/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "window/x11_keyboard.h"
#include "window/x11_surface.h"

namespace orvella {

namespace {

// xcb hands out replies and errors as malloc memory, so they must go back through free, not
// delete.
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Null is fine here: unique_ptr skips its deleter for it, so callers only test the result.
template <typename Reply>
ReplyPtr<Reply> take(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// STRUCTURE_NOTIFY brings the configure, unmap and destroy events that `handle` relies on for
// size, capture and shutdown.
constexpr std::uint32_t BASE_EVENT_MASK = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                          XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS |
                                          XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_ENTER_WINDOW |
                                          XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_FOCUS_CHANGE;
// Keys are selected only while the handler wants all of them; otherwise the server passes them on
// to the host's window above ours.
constexpr std::uint32_t KEY_EVENT_MASK = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;

constexpr std::uint32_t BUTTON_LEFT = 1u << 0;
constexpr std::uint32_t BUTTON_MIDDLE = 1u << 1;
constexpr std::uint32_t BUTTON_RIGHT = 1u << 2;
constexpr std::uint32_t BUTTON_BACK = 1u << 3;
constexpr std::uint32_t BUTTON_FORWARD = 1u << 4;

struct ButtonInfo {
    MouseButton button;
    std::uint32_t bit;
};

// Wheel buttons 4 to 7 are dealt with before this is called. A button without a bit of its own,
// say 10, becomes Other with bit 0, so its press and release leave `buttons_down_` as it was.
ButtonInfo button_of(xcb_button_t detail) {
    switch (detail) {
        case 1:
            return {MouseButton::Left, BUTTON_LEFT};
        case 2:
            return {MouseButton::Middle, BUTTON_MIDDLE};
        case 3:
            return {MouseButton::Right, BUTTON_RIGHT};
        case 8:
            return {MouseButton::Back, BUTTON_BACK};
        case 9:
            return {MouseButton::Forward, BUTTON_FORWARD};
        default:
            return {MouseButton::Other, 0};
    }
}

// The core protocol's state has bits for buttons 1 to 5 only. Back and forward (8 and 9) are
// missing from it and have to be followed through their own press and release events.
std::uint32_t core_buttons(std::uint16_t state) {
    std::uint32_t bits = 0;
    if (state & XCB_KEY_BUT_MASK_BUTTON_1) bits |= BUTTON_LEFT;
    if (state & XCB_KEY_BUT_MASK_BUTTON_2) bits |= BUTTON_MIDDLE;
    if (state & XCB_KEY_BUT_MASK_BUTTON_3) bits |= BUTTON_RIGHT;
    return bits;
}

// Prefers a visual with 8-bit red, green and blue in 0xRRGGBB order, else takes the first
// TrueColor one of that depth. With such a fallback the window still opens, but
// `words_match_server` turns it down for drawing. Null when the depth has no TrueColor visual.
xcb_visualtype_t* true_colour_visual(xcb_screen_t* screen, std::uint8_t depth) {
    xcb_visualtype_t* any = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        if (d.data->depth != depth) continue;
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->_class != XCB_VISUAL_CLASS_TRUE_COLOR) continue;
            if (v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF)
                return v.data;
            if (any == nullptr) any = v.data;
        }
    }
    return any;
}

// Whether 0x00RRGGBB words in this process's byte order are the server's depth-24 Z image format.
bool words_match_server(const xcb_setup_t* setup, const xcb_visualtype_t& visual) {
    // The server expects image data in its own byte order. On a little-endian machine the word
    // 0x00112233 lies in memory as 33 22 11 00, which is LSB first.
    const std::uint8_t wanted_order =
        std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != wanted_order) return false;
    if (visual.red_mask != 0xFF0000 || visual.green_mask != 0xFF00 || visual.blue_mask != 0xFF) return false;
    // Depth 24 does not settle the storage size: a server may pack such pixels into 3 bytes, and
    // then one word per pixel would not fit.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) return f.data->bits_per_pixel == 32;
    return false;
}

// ICCCM WM_SIZE_HINTS: flags; x, y, width, height (obsolete); smallest size; largest size; size
// increments; aspect ratios; base size; gravity.
constexpr std::uint32_t FIXED_SIZE_HINTS_WORDS = 18;
std::array<std::uint32_t, FIXED_SIZE_HINTS_WORDS> fixed_size_hints(std::uint32_t width,
                                                                   std::uint32_t height) {
    constexpr std::uint32_t SMALLEST_SIZE = 1u << 4;  // PMinSize
    constexpr std::uint32_t LARGEST_SIZE = 1u << 5;   // PMaxSize
    std::array<std::uint32_t, FIXED_SIZE_HINTS_WORDS> hints{};
    // Only the fields named by these flags count, so the words left at zero are ignored. For 800 x
    // 418, words 5 and 7 hold 800, and words 6 and 8 hold 418.
    hints[0] = SMALLEST_SIZE | LARGEST_SIZE;
    hints[5] = hints[7] = width;
    hints[6] = hints[8] = height;
    return hints;
}

}  // namespace

const WindowSystem WINDOW_SYSTEM = {"x11", true};

std::unique_ptr<PlatformWindow> PlatformWindow::open(const WindowOptions& options,
                                                     const HandlerFactory& build, std::string* error) {
    return X11WindowShell::open(options, build, error);
}

namespace {

// X11 window ids are 29-bit numbers; a wider handle names no window.
xcb_window_t x11_id(NativeHandle window) {
    // Without the range check 0x100000005 would be cut down to 5 and name some other window.
    // Callers take 0 as "no window".
    return window <= 0xFFFFFFFFu ? static_cast<xcb_window_t>(window) : 0;
}

}  // namespace

std::unique_ptr<X11WindowShell> X11WindowShell::open(const WindowOptions& options,
                                                     const HandlerFactory& build, std::string* error) {
    // The shell is owned before anything can fail, so a failed open runs the destructor, which
    // releases whatever `create` had got hold of. The constructor is private, which rules out
    // make_unique.
    std::unique_ptr<X11WindowShell> shell(new X11WindowShell());
    if (!shell->open_window(options, build, error)) return nullptr;
    return shell;
}

void X11WindowShell::show() {
    xcb_map_window(connection_, window_);
    // xcb buffers requests; without a flush the map request could wait there until something else
    // sends it.
    xcb_flush(connection_);
    next_tick_ = std::chrono::steady_clock::now();
}

// Needs the physical size to be set already. On failure it returns at once with the reason in
// `error` and leaves the members as they are, for the destructor to clean up.
bool X11WindowShell::create(const WindowOptions& options, std::string& error) {
    int screen_number = 0;
    connection_ = xcb_connect(nullptr, &screen_number);
    // xcb_connect does not return null on failure but a connection in an error state, which still
    // has to be passed to xcb_disconnect.
    if (xcb_connection_has_error(connection_)) {
        error = "cannot connect to the X display";
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    auto screens = xcb_setup_roots_iterator(setup);
    // The screen number comes from the display name: for ":0.1" it is 1 and the loop steps once.
    for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
    screen_ = screens.data;
    if (screen_ == nullptr) {
        error = "the X display has no screen";
        return false;
    }

    // A host's window may use a 32-bit visual; ours is always 24-bit TrueColor, with its own colormap.
    const xcb_visualtype_t* visual = true_colour_visual(screen_, depth_);
    if (visual == nullptr) {
        error = "the X display has no 24-bit TrueColor visual";
        return false;
    }
    // A mismatch does not fail the opening; it only makes `bind_surface` return null later.
    pixel_format_ok_ = words_match_server(setup, *visual);

    // This data belongs to xcb's cache and must not be freed, so it does not go through `take`.
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (shm != nullptr && shm->present) {
        auto version =
            take(xcb_shm_query_version_reply(connection_, xcb_shm_query_version(connection_), nullptr));
        shm_available_ = version != nullptr;
        // The server assigns extension event numbers at run time, so completions can only be
        // recognised relative to this base.
        shm_first_event_ = shm->first_event;
    }
    keyboard_ = std::make_unique<X11Keyboard>(connection_);

    xcb_window_t parent = screen_->root;
    if (options.parent.kind == WindowParent::Kind::Embedded) {
        parent = x11_id(options.parent.handle);
        // Asked before the window is made, so that a dead parent gets its own message and not the
        // general refusal below.
        if (!window_exists(options.parent.handle)) {
            error = "the parent window does not exist";
            return false;
        }
    }

    colormap_ = xcb_generate_id(connection_);
    xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, colormap_, screen_->root, visual->visual_id);
    window_ = xcb_generate_id(connection_);
    // X refuses a window whose depth or visual differs from its parent's if it inherits the border
    // or the colormap, so both are given. The values must follow the order of the mask bits:
    // border pixel, event mask, colormap.
    const std::uint32_t mask = XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    const std::uint32_t values[] = {0, BASE_EVENT_MASK, colormap_};
    const xcb_void_cookie_t created = xcb_create_window_checked(
        connection_, depth_, window_, parent, 0, 0, static_cast<std::uint16_t>(physical_width_),
        static_cast<std::uint16_t>(physical_height_), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual->visual_id,
        mask, values);
    // The checked request waits for the server's verdict here; an unchecked one would report its
    // error later, as an event in the queue.
    if (auto failed = take(xcb_request_check(connection_, created))) {
        error = "the X server refused to create the window";
        window_ = 0;
        return false;
    }

    wm_protocols_ = intern("WM_PROTOCOLS");
    wm_delete_window_ = intern("WM_DELETE_WINDOW");
    // With WM_DELETE_WINDOW listed, a window manager sends a message when the user closes the
    // window, which `handle` answers; without it, it may cut the connection.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, wm_protocols_, XCB_ATOM_ATOM, 32, 1,
                        &wm_delete_window_);
    if (options.parent.kind == WindowParent::Kind::TopLevel) {
        // A fixed size (smallest = largest): the panel is drawn for it, and a window manager that
        // offered to resize the window would only stretch the panel unevenly. A host sizes an
        // embedded window itself. Set before the title, so that whoever sees the title sees this.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, FIXED_SIZE_HINTS_WORDS,
                            fixed_size_hints(physical_width_, physical_height_).data());
        const auto length = static_cast<std::uint32_t>(options.title.size());
        // The title is set twice: WM_NAME for window managers that know only the old property,
        // _NET_WM_NAME as UTF-8 for newer ones.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            length, options.title.data());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, intern("_NET_WM_NAME"),
                            intern("UTF8_STRING"), 8, length, options.title.data());
        // The property is two strings, instance and class, each with its closing NUL. sizeof gives
        // 7 + 1 + 7 + 1 = 16 bytes, where strlen would stop after the first 7.
        static constexpr char WM_CLASS[] = "orvella\0ORVELLA";
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                            8, sizeof WM_CLASS, WM_CLASS);
    }

    // One descriptor for both sources, so a host has only `poll_fd()` to watch.
    epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
    for (const int fd : {xcb_get_file_descriptor(connection_), wake_->handle()}) {
        epoll_event watch{};
        watch.events = EPOLLIN;
        watch.data.fd = fd;
        epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, fd, &watch);
    }
    // Set last: until then `dispatch`, `set_visible` and `bind_surface` return without doing
    // anything.
    open_ = true;
    return true;
}

// Costs a round trip to the server. The 0 argument has the server create an atom it does not know
// yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t X11WindowShell::intern(const char* name) {
    auto reply = take(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

X11WindowShell::~X11WindowShell() {
    close();
    // The handler and the keyboard are dropped by hand because members die only after this body,
    // when the connection is already gone. The keyboard was built on that connection, and surfaces
    // a handler may hold draw through it.
    handler_.reset();
    keyboard_.reset();
    if (colormap_ != 0 && !xcb_connection_has_error(connection_)) xcb_free_colormap(connection_, colormap_);
    // Also right for a connection that failed or broke: xcb still has to free its structure.
    if (connection_ != nullptr) xcb_disconnect(connection_);
    if (epoll_fd_ >= 0) ::close(epoll_fd_);
}

void X11WindowShell::set_visible(bool visible) {
    check_thread();
    if (!open_) return;
    if (visible) {
        xcb_map_window(connection_, window_);
    } else {
        xcb_unmap_window(connection_, window_);
    }
    xcb_flush(connection_);
}

// `window_gone` means the server has already destroyed the window or the connection is lost, so no
// destroy request is sent for its id.
void X11WindowShell::end_window(bool window_gone) {
    // A lost connection stays readable for ever; a host watching poll_fd() must not spin on it.
    for (const int fd : {xcb_get_file_descriptor(connection_), wake_->handle()})
        epoll_ctl(epoll_fd_, EPOLL_CTL_DEL, fd, nullptr);
    lose_capture();
    if (!window_gone && !xcb_connection_has_error(connection_)) xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
}

void X11WindowShell::dispatch() {
    check_thread();
    if (!open_) return;
    // A close asked for earlier comes before any queued event, which then goes undelivered.
    if (close_if_asked()) return;
    // An event can close the window, through its handler or a destroy notice, so `open_` is tested
    // before each further one.
    while (open_) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection_);
        if (event == nullptr) break;
        handle(*event);
        std::free(event);
    }
    // xcb_poll_for_event returns null for an empty queue and for a lost connection alike; this
    // check tells them apart.
    if (open_ && xcb_connection_has_error(connection_)) {
        shut_down(true);
        return;
    }
    finish_dispatch();
}

void X11WindowShell::finish_dispatch() {
    if (!open_) return;
    if (repaint_pending_) {
        // Cleared before the delivery, so that an expose handled during it is not wiped out
        // afterwards.
        repaint_pending_ = false;
        deliver(RepaintRequest{});
    }
    finish_requests();
    // Sends what the events caused, such as the new event mask from `set_wants_all_keys`, which
    // does not flush by itself.
    xcb_flush(connection_);
}

// Input is handled before the frame, so the frame sees its effects. The second `dispatch` matters
// for sleeping too: events xcb has already read into its queue no longer make the socket readable,
// so epoll would not wake for them.
void X11WindowShell::tick() {
    dispatch();
    if (!open_) return;
    frame_tick();
    // The tick may have read events while waiting for replies; handle them now, not a tick later.
    dispatch();
}

void X11WindowShell::run(const std::function<void()>& after_tick) {
    check_thread();
    // A callback passed in takes the place of the stored one; the two are not both called.
    const std::function<void()>& duty = after_tick ? after_tick : after_tick_;
    next_tick_ = std::chrono::steady_clock::now();
    while (open_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= next_tick_) {
            tick();
            if (duty && open_) duty();
            // Deadlines advance from the last deadline, so small delays do not add up. With a 15
            // ms interval, a tick due at 100 but begun at 103 is followed by one at 115; begun at
            // 140, 115 has already passed and the next is set to 155.
            next_tick_ += TICK_INTERVAL;
            if (next_tick_ <= now)
                next_tick_ = now + TICK_INTERVAL;  // fell behind: do not catch up in a burst
        } else {
            dispatch();
        }
        if (!open_) break;
        // Rounded up: 0.4 ms cut down to 0 would make epoll_wait return at once, and the loop
        // would spin until the tick is due.
        const auto wait =
            std::chrono::ceil<std::chrono::milliseconds>(next_tick_ - std::chrono::steady_clock::now());
        epoll_event ready[2];
        // The clamp matters because epoll_wait takes -1 as "wait for ever". Its result is not
        // needed, since the next pass dispatches or ticks whatever ended the wait.
        epoll_wait(epoll_fd_, ready, 2, static_cast<int>(std::max<std::int64_t>(0, wait.count())));
    }
}

// Forgets the held buttons as well, unlike `release_capture`, because their releases may not reach
// this window any more.
void X11WindowShell::lose_capture() {
    captured_ = false;
    buttons_down_ = 0;
}

void X11WindowShell::handle(const xcb_generic_event_t& event) {
    if (keyboard_->handle_extension_event(event)) return;
    // The top bit marks events sent by a client, not by the server itself. A window manager's
    // close request arrives that way: 161 & 0x7f = 33, a client message.
    const std::uint8_t type = event.response_type & 0x7f;
    if (shm_available_ && type == shm_first_event_ + XCB_SHM_COMPLETION) {
        const auto& done = reinterpret_cast<const xcb_shm_completion_event_t&>(event);
        // Completions are not matched to a surface here; every live surface is shown each one.
        for (X11Surface* surface : surfaces_) surface->on_shm_completion(done);
        return;
    }
    switch (type) {
        case XCB_EXPOSE: {
            const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
            // `count` tells how many more exposes follow. Three uncovered areas arrive as 2, 1, 0,
            // and only the last sets the flag, so they lead to one repaint.
            if (e.window == window_ && e.count == 0) repaint_pending_ = true;
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
            if (e.window == window_) report_size(e.width, e.height);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
            // Left, middle and right are refreshed from the server's state, back and forward kept
            // from our own record. With left and back held (1 + 8 = 9), a motion whose state shows
            // no button leaves 8, and the capture stays.
            buttons_down_ = core_buttons(e.state) | (buttons_down_ & (BUTTON_BACK | BUTTON_FORWARD));
            if (buttons_down_ == 0) captured_ = false;  // a release we never saw
            report_pointer(e.event_x, e.event_y, keyboard_->modifiers(e.state));
            break;
        }
        case XCB_BUTTON_PRESS:
            handle_button(reinterpret_cast<const xcb_button_press_event_t&>(event), true);
            break;
        case XCB_BUTTON_RELEASE:
            handle_button(reinterpret_cast<const xcb_button_press_event_t&>(event), false);
            break;
        case XCB_ENTER_NOTIFY:
            deliver(PointerEnter{});
            break;
        case XCB_LEAVE_NOTIFY: {
            const auto& e = reinterpret_cast<const xcb_leave_notify_event_t&>(event);
            // Another client grabbed the pointer (a host's menu, the window manager): our press is over.
            if (e.mode == XCB_NOTIFY_MODE_GRAB) lose_capture();
            deliver(PointerLeave{});
            break;
        }
        case XCB_FOCUS_IN: {
            const auto& e = reinterpret_cast<const xcb_focus_in_event_t&>(event);
            // Details Pointer, PointerRoot and None (5, 6 and 7) are left out: they concern a
            // focus that follows the pointer or goes nowhere, not one given to this window.
            if (e.detail != XCB_NOTIFY_DETAIL_POINTER && e.detail < XCB_NOTIFY_DETAIL_POINTER_ROOT)
                deliver(FocusGain{});
            break;
        }
        case XCB_FOCUS_OUT: {
            const auto& e = reinterpret_cast<const xcb_focus_out_event_t&>(event);
            // A keyboard grab by another client shows up as a focus loss in grab mode; it ends our
            // press just as a pointer grab does.
            if (e.mode == XCB_NOTIFY_MODE_GRAB) lose_capture();
            if (e.detail != XCB_NOTIFY_DETAIL_POINTER && e.detail < XCB_NOTIFY_DETAIL_POINTER_ROOT)
                deliver(FocusLoss{});
            break;
        }
        case XCB_KEY_PRESS: {
            const auto& e = reinterpret_cast<const xcb_key_press_event_t&>(event);
            deliver(keyboard_->key_press(e.detail, e.state));
            break;
        }
        case XCB_KEY_RELEASE: {
            const auto& e = reinterpret_cast<const xcb_key_release_event_t&>(event);
            deliver(keyboard_->key_release(e.detail, e.state));
            break;
        }
        case XCB_UNMAP_NOTIFY:
            // The server drops its pointer grab once the window is not viewable, so no release can
            // be counted on.
            if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window == window_) lose_capture();
            break;
        case XCB_DESTROY_NOTIFY:
            // The host destroyed its window and ours with it.
            if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == window_) shut_down(true);
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
            // WM_PROTOCOLS messages carry the protocol in their first word; other protocols are
            // ignored.
            if (e.type == wm_protocols_ && e.format == 32 && e.data.data32[0] == wm_delete_window_) close();
            break;
        }
        default:
            break;  // errors of requests whose outcome we do not need (a focus change refused, ...)
    }
}

void X11WindowShell::handle_button(const xcb_button_press_event_t& event, bool pressed) {
    const std::uint32_t modifiers = keyboard_->modifiers(event.state);
    // Buttons 4 to 7 are the wheel, one line per click; their releases mean nothing.
    if (event.detail >= 4 && event.detail <= 7) {
        if (!pressed) return;
        WheelTurn turn{WheelTurn::Unit::Lines, 0.0f, 0.0f, modifiers};
        if (event.detail == 4) turn.y = 1.0f;
        if (event.detail == 5) turn.y = -1.0f;
        if (event.detail == 6) turn.x = -1.0f;
        if (event.detail == 7) turn.x = 1.0f;
        deliver(turn);
        return;
    }
    // The handler learns the new position before the button, so a press is judged at the place
    // where it happened.
    report_pointer_if_moved(event.event_x, event.event_y, modifiers);
    // The move may have made the handler close the window.
    if (!open_) return;
    const ButtonInfo info = button_of(event.detail);
    if (pressed) {
        // The server grabs the pointer for us until the last button is released; we never grab it ourselves.
        buttons_down_ |= info.bit;
        captured_ = true;
        deliver(ButtonDown{info.button, modifiers});
    } else {
        buttons_down_ &= ~info.bit;
        // The event's state is the one just before the release, so it still contains the released
        // button, which has to be masked out. Letting go of left with right held gives 5 & ~1 = 4
        // and the capture stays; letting go of right then gives 0 and ends it, before ButtonUp is
        // delivered.
        const std::uint32_t still_down = (core_buttons(event.state) & ~info.bit) | buttons_down_;
        if (still_down == 0) captured_ = false;
        deliver(ButtonUp{info.button, modifiers});
    }
}

std::uint32_t X11WindowShell::event_mask() const {
    return wants_all_keys_ ? BASE_EVENT_MASK | KEY_EVENT_MASK : BASE_EVENT_MASK;
}

void X11WindowShell::set_wants_all_keys(bool wants) {
    if (wants == wants_all_keys_) return;
    wants_all_keys_ = wants;
    if (!open_) return;
    // The request replaces the whole mask, so the base events have to be named again along with
    // the keys.
    const std::uint32_t mask = event_mask();
    xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
}

// Only the flag goes. `buttons_down_` still knows the held buttons, so `any_button_down` keeps
// telling the truth until they are released.
void X11WindowShell::release_capture() {
    // Nothing to ungrab: the implicit grab ends with the last release. Forget it here as well.
    captured_ = false;
}

KeyboardFocus X11WindowShell::keyboard_focus() {
    auto reply = take(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    // A failed request and a display without focus give the same answer.
    if (!reply || reply->focus == XCB_NONE) return {KeyboardFocus::Kind::Nowhere, 0};
    // A desktop without a window manager often leaves the focus following the pointer.
    if (reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return {KeyboardFocus::Kind::FollowsPointer, 0};
    return KeyboardFocus::on(reply->focus);
}

void X11WindowShell::set_keyboard_focus(const KeyboardFocus& focus) {
    switch (focus.kind) {
        case KeyboardFocus::Kind::Window:
            // An id of 0 would reach the server as "no focus" and take it away from whoever has
            // it, so such a handle changes nothing.
            if (x11_id(focus.window) == 0) return;
            // If the window later becomes unviewable, the server passes the focus to its closest
            // viewable ancestor. A refusal comes back as an error event, which `handle` ignores.
            xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_PARENT, x11_id(focus.window), XCB_CURRENT_TIME);
            break;
        case KeyboardFocus::Kind::Nowhere:
            xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
            break;
        case KeyboardFocus::Kind::FollowsPointer:
            xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                                XCB_CURRENT_TIME);
            break;
    }
    xcb_flush(connection_);
}

// A round trip: for an id it does not know the server sends an error, and the reply is null. The
// answer holds only for that moment, as another client can destroy the window right after.
bool X11WindowShell::window_exists(NativeHandle window) {
    if (x11_id(window) == 0) return false;
    auto reply =
        take(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, x11_id(window)), nullptr));
    return reply != nullptr;
}

NativeHandle X11WindowShell::parent_of(NativeHandle window) {
    if (x11_id(window) == 0) return 0;
    auto reply =
        take(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, x11_id(window)), nullptr));
    // A top-level window counts as having no parent, so a walk up the chain ends there with 0, as
    // it does for a window that is gone.
    if (!reply || reply->parent == screen_->root) return 0;
    return reply->parent;
}

std::unique_ptr<PresenterSurface> X11WindowShell::bind_surface() {
    if (!open_ || !pixel_format_ok_) return nullptr;
    X11SurfaceTarget target;
    target.connection = connection_;
    target.window = window_;
    target.depth = depth_;
    target.use_shm = shm_available_;
    // The callback holds `this`, so each surface must be destroyed before the shell.
    target.on_destroy = [this](X11Surface* gone) { std::erase(surfaces_, gone); };
    auto surface = std::make_unique<X11Surface>(std::move(target));
    surfaces_.push_back(surface.get());
    return surface;
}

}  // namespace orvella
