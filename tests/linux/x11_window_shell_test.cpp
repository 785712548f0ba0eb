/*
 * Opens X11 window shells and drawing surfaces on a private Xvfb server, then checks both what the
 * handler recorded and what the server itself reports. Input and window changes come from xdotool
 * or from a second connection, and the test thread must keep dispatching the shell's events for
 * them to reach the log. The log only grows within a test, so later waits ask for a higher total
 * rather than for a new event. Requests on two connections have no common order, so a test makes a
 * round trip on the sending connection, or polls, before it reads the result through the other.
 */
#include "window/x11_window_shell.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "linux/x11_test_display.h"
#include "support/recording_window_handler.h"
#include "support/xvfb_server.h"
#include "window/x11_surface.h"

namespace orvella {
namespace {

using test::EventLog;
using test::pump_until;
using test::xdotool;

// The handler and the test share one log, which lets a test read the recorded events even after
// the window has closed. GoogleTest builds a new fixture for each test, so counts start from an
// empty log and a fresh server.
class X11WindowShellTest : public ::testing::Test {
  protected:
    // A failed open is recorded with its error text and still returns null, so callers assert on
    // the pointer before using it.
    std::unique_ptr<X11WindowShell> open(WindowOptions options) {
        std::string error;
        auto shell = X11WindowShell::open(
            options, [this](ShellWindow&) { return std::make_unique<test::RecordingWindowHandler>(log); },
            &error);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_NE(shell, nullptr) << error;
        return shell;
    }
    // The size is logical and the scale turns it into pixels: at 2.0 the 400 x 200 window is 800 x
    // 400 physical.
    std::unique_ptr<X11WindowShell> open_top_level(double scale = 1.0) {
        auto shell = open({WindowParent::top_level(), "shell test", 400.0, 200.0, scale});
        // Mapped and painted once: the window is on screen.
        if (shell) {
            EXPECT_TRUE(pump_until(*shell, [&] { return log->count<RepaintRequest>() > 0; }));
        }
        return shell;
    }

    // Must stay above the display: members are constructed in declaration order, and TestDisplay
    // connects in its constructor, so the server has to be there first. Destruction runs the other
    // way, and the connection is closed before the server goes.
    test::XvfbServer server;
    test::TestDisplay display;
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(X11WindowShellTest, PointerButtonsAndWheelInLogicalUnits) {
    auto shell = open_top_level(2.0);
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell->physical_width(), 800u);
    EXPECT_EQ(shell->physical_height(), 400u);

    // xdotool moves in screen pixels. With the window at the screen's origin and a scale of 2,
    // (100, 60) has to arrive as (50, 30).
    ASSERT_TRUE(xdotool({"mousemove", "100", "60"}));
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<PointerMove>() > 0; }));
    const PointerMove move = log->all<PointerMove>().back();
    EXPECT_DOUBLE_EQ(move.x, 50.0);
    EXPECT_DOUBLE_EQ(move.y, 30.0);

    // The button stays down across the wheel clicks below, to show that they do not end the
    // capture.
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<ButtonDown>() == 1; }));
    EXPECT_EQ(log->all<ButtonDown>()[0].button, MouseButton::Left);
    EXPECT_TRUE(shell->has_capture());
    EXPECT_TRUE(shell->any_button_down());

    // Wheel clicks in between are turns of one line, and their releases are not button releases.
    ASSERT_TRUE(xdotool({"click", "4", "click", "5", "click", "7"}));
    // X reports the wheel as buttons: 4 is up (y = +1), 5 is down (y = -1) and 7 is right (x = +1,
    // y = 0).
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<WheelTurn>() == 3; }));
    const auto turns = log->all<WheelTurn>();
    EXPECT_EQ(turns[0].unit, WheelTurn::Unit::Lines);
    EXPECT_EQ(turns[0].y, 1.0f);
    EXPECT_EQ(turns[1].y, -1.0f);
    EXPECT_EQ(turns[2].x, 1.0f);
    EXPECT_EQ(turns[2].y, 0.0f);
    EXPECT_EQ(log->count<ButtonUp>(), 0u);
    EXPECT_TRUE(shell->has_capture());

    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<ButtonUp>() == 1; }));
    EXPECT_FALSE(shell->has_capture());
    // Comparing whole vectors also fixes their length: one press and one release were noted, and
    // the three wheel clicks added nothing.
    EXPECT_EQ(log->capture_after_down, std::vector<bool>{true});
    EXPECT_EQ(log->capture_after_up, std::vector<bool>{false});
    EXPECT_EQ(log->buttons_after_up, std::vector<bool>{false});

    ASSERT_TRUE(xdotool({"click", "3"}));
    // Totals include the left click above, so the right click is the second release and index 1
    // among the presses. Waiting for the release means its press is already logged.
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<ButtonUp>() == 2; }));
    EXPECT_EQ(log->all<ButtonDown>()[1].button, MouseButton::Right);
    EXPECT_EQ(log->all<ButtonDown>()[1].modifiers, 0u);

    // Modifiers come from the keyboard state, even though the window does not take keys now.
    ASSERT_TRUE(xdotool({"keydown", "Control_L", "keydown", "Shift_L", "click", "1", "keyup", "Shift_L",
                         "keyup", "Control_L"}));
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<ButtonUp>() == 3; }));
    // Exact equality, so a stray modifier bit would fail too.
    EXPECT_EQ(log->all<ButtonDown>()[2].modifiers, modifier::CONTROL | modifier::SHIFT);
    EXPECT_EQ(log->count<KeyPress>(), 0u);
}

TEST_F(X11WindowShellTest, KeysArriveOnlyWhileTheWindowWantsThemAll) {
    auto shell = open_top_level();
    ASSERT_TRUE(shell);
    shell->request_focus();
    shell->dispatch();
    ASSERT_EQ(shell->focused_window(), shell->native_handle());

    ASSERT_TRUE(xdotool({"key", "Escape"}));
    display.sync();
    // The predicate is never true, so this dispatches for the full 200 ms and gives an unwanted
    // key time to show up. The false result is expected and ignored.
    pump_until(
        *shell, [] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(log->count<KeyPress>(), 0u);

    shell->set_wants_all_keys(true);
    shell->dispatch();
    shell->focused_window();  // a round trip: the server has the new event mask before any key comes
    ASSERT_TRUE(xdotool({"key", "Escape", "key", "KP_Enter", "key", "shift+Return", "key", "a"}));
    // Five keys go down and up: Escape, KP_Enter, Shift, Return and a. Shift counts as a key of
    // its own, which puts Return at index 3 and the letter at index 4.
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<KeyRelease>() >= 5; }));
    auto presses = log->all<KeyPress>();
    ASSERT_EQ(presses.size(), 5u);
    // Typed text comes from the server's keymap.
    EXPECT_EQ(presses.back().key.kind, LogicalKey::Kind::Text);
    EXPECT_EQ(presses.back().key.value, "a");
    EXPECT_EQ(presses.back().code, "KeyA");
    // With the letter removed, back() is the shifted Return.
    presses.pop_back();
    EXPECT_EQ(presses[0].key.value, "Escape");
    EXPECT_EQ(presses[0].code, "Escape");
    EXPECT_EQ(presses[1].key.value, "Enter");
    EXPECT_EQ(presses[1].code, "NumpadEnter");
    // presses[2] is Shift itself.
    EXPECT_EQ(presses.back().key.value, "Enter");
    EXPECT_EQ(presses.back().code, "Enter");
    EXPECT_EQ(presses.back().modifiers & modifier::SHIFT, modifier::SHIFT);
}

TEST_F(X11WindowShellTest, ResizeIsReportedOnceInBothUnits) {
    auto shell = open_top_level(2.0);
    ASSERT_TRUE(shell);
    // Physical pixels: at scale 2, 1000 x 500 must be reported as 500 x 250 logical.
    const std::uint32_t size[] = {1000, 500};
    xcb_configure_window(display.connection(), shell->x11_window(),
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    // Moving a window produces a configure event as well, with the size unchanged, so the shell
    // has to compare sizes before it reports a resize.
    const std::uint32_t position[] = {10, 10};
    xcb_configure_window(display.connection(), shell->x11_window(), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         position);
    display.sync();
    // Waits the whole 300 ms instead of stopping at the first resize, since a surplus second
    // report would otherwise be missed.
    pump_until(
        *shell, [] { return false; }, std::chrono::milliseconds(300));
    const auto resizes = log->all<WindowResize>();
    ASSERT_EQ(resizes.size(), 1u);  // the move alone is no resize
    EXPECT_EQ(resizes[0].physical_width, 1000u);
    EXPECT_EQ(resizes[0].physical_height, 500u);
    EXPECT_DOUBLE_EQ(resizes[0].logical_width, 500.0);
    EXPECT_DOUBLE_EQ(resizes[0].logical_height, 250.0);
}

TEST_F(X11WindowShellTest, CloseRequestFromTheWindowManagerEndsTheWindow) {
    auto shell = open_top_level();
    ASSERT_TRUE(shell);
    // Kept from before the close, because the shell's handle reads 0 afterwards and the test still
    // has to ask the server about this id.
    const xcb_window_t window = shell->x11_window();
    auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            display.connection(),
            xcb_intern_atom(display.connection(), 0, static_cast<std::uint16_t>(strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply->atom;
        std::free(reply);
        return a;
    };
    // Zeroed first: xcb_send_event copies a full 32-byte event, including the fields not set here.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the shell, whatever events that client selected.
    xcb_send_event(display.connection(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    display.sync();

    ASSERT_TRUE(pump_until(*shell, [&] { return !shell->is_open(); }));
    EXPECT_EQ(log->closings, 1);
    EXPECT_EQ(shell->native_handle(), 0u);
    // A round trip on the shell's own connection: its destroy request has been handled by then.
    EXPECT_FALSE(shell->window_exists(window)) << "the window should be destroyed";
}

TEST_F(X11WindowShellTest, CloseRequestFromAnotherThreadEndsTheOwnLoop) {
    auto shell = open_top_level();
    ASSERT_TRUE(shell);
    // The thread's lambda copies this shared pointer, so the signal stays alive for the thread
    // independently of the shell.
    std::shared_ptr<WakeSignal> wake = shell->wake_signal();
    std::thread other([wake] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        wake->request_close();
    });
    const auto start = std::chrono::steady_clock::now();
    int duties = 0;
    // Blocks this thread until the other one asks for the close. The callback must run once per
    // tick, which the count below compares.
    shell->run([&] { ++duties; });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Joined before any check: destroying a thread that is still joinable terminates the program.
    other.join();
    EXPECT_FALSE(shell->is_open());
    EXPECT_EQ(log->closings, 1);
    // About 13 ticks of 15 ms in 200 ms; generous bounds for a loaded machine.
    EXPECT_GE(log->ticks, 5);
    // The upper bound catches a loop that spins instead of waiting between ticks.
    EXPECT_LE(log->ticks, 40);
    EXPECT_EQ(duties, log->ticks);
    EXPECT_LT(elapsed, std::chrono::seconds(3));
}

TEST_F(X11WindowShellTest, LostConnectionClosesTheWindowAndQuietensItsDescriptor) {
    auto shell = open_top_level();
    ASSERT_TRUE(shell);
    // SIGKILL leaves the server no chance to say goodbye, so the shell sees only a broken
    // connection. The display's own connection is lost as well, and nothing may be asked of it
    // from here on.
    kill(server.pid(), SIGKILL);
    ASSERT_TRUE(pump_until(*shell, [&] { return !shell->is_open(); }));
    EXPECT_EQ(log->closings, 1);
    pollfd p{shell->poll_fd(), POLLIN, 0};
    // poll also counts hang-ups and errors that were not asked for, so 0 means the descriptor is
    // quiet in every respect, not merely without data.
    EXPECT_EQ(poll(&p, 1, 0), 0) << "a host watching the descriptor would spin";
    shell->tick();  // harmless once closed
    EXPECT_EQ(log->ticks, 0);
}

TEST_F(X11WindowShellTest, ChildOfADeeperParentClosesWhenTheParentIsDestroyed) {
    // Hosts may give a 32-bit parent; the child still uses a 24-bit visual of its own.
    const xcb_window_t parent = display.make_parent(900, 500, display.has_depth32());
    auto shell = open({WindowParent::embedded(parent), "ignored", 400.0, 200.0, 1.0});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(pump_until(*shell, [&] { return log->count<RepaintRequest>() > 0; }));
    EXPECT_EQ(shell->parent_of(shell->native_handle()), parent);
    // The server's tree does give this window a parent, the root, and the shell reports that as 0.
    EXPECT_EQ(shell->parent_of(parent), 0u) << "a top-level window has no parent to speak of";
    EXPECT_TRUE(shell->window_exists(parent));
    EXPECT_FALSE(shell->window_exists(0x7ffffff));

    // The server destroys child windows along with their parent, so the shell's window is gone
    // before it hears of it. It must still close, and tell its handler just once.
    xcb_destroy_window(display.connection(), parent);
    display.sync();
    ASSERT_TRUE(pump_until(*shell, [&] { return !shell->is_open(); }));
    EXPECT_EQ(log->closings, 1);
}

// WM_NORMAL_HINTS as a window manager reads them: the 18 words, or nothing when the window has none.
std::vector<std::uint32_t> normal_hints(xcb_connection_t* connection, xcb_window_t window) {
    // xcb replies are allocated with malloc and belong to the caller, hence the free deleter. The
    // request leaves the property in place and reads at most 18 words from its start.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
            nullptr),
        &std::free);
    // A property that is not set still yields a reply, but with format 0; a null reply means the
    // request failed. Both count as no hints.
    if (!reply || reply->format != 32) return {};
    const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 72 bytes make 18 words.
    return {words, words + xcb_get_property_value_length(reply.get()) / 4};
}

// The panel is drawn for one size: a top-level window asks the window manager to keep it (smallest
// and largest size both that size); a host sizes an embedded window itself.
TEST_F(X11WindowShellTest, OnlyATopLevelWindowAsksForAFixedSize) {
    constexpr std::uint32_t SMALLEST_AND_LARGEST = (1u << 4) | (1u << 5);
    auto top = open({WindowParent::top_level(), "fixed", 400.0, 200.0, 1.5});
    ASSERT_TRUE(top);
    top->focused_window();  // a round trip: the server has the window's properties
    const auto hints = normal_hints(display.connection(), top->x11_window());
    ASSERT_EQ(hints.size(), 18u);
    EXPECT_EQ(hints[0] & SMALLEST_AND_LARGEST, SMALLEST_AND_LARGEST);
    // Words 5 to 8 are smallest width and height, then largest width and height, all in physical
    // pixels: 400 x 1.5 = 600 and 200 x 1.5 = 300.
    EXPECT_EQ((std::vector<std::uint32_t>{hints[5], hints[6], hints[7], hints[8]}),
              (std::vector<std::uint32_t>{600, 300, 600, 300}));

    const xcb_window_t parent = display.make_parent(900, 500);
    auto child = open({WindowParent::embedded(parent), "ignored", 400.0, 200.0, 1.0});
    ASSERT_TRUE(child);
    // The same round trip as above; without it the hints could be missing merely because the
    // server had not got to them yet.
    child->focused_window();
    EXPECT_TRUE(normal_hints(display.connection(), child->x11_window()).empty());
}

// Focus that names no window is read and given back as it was: None (keys go nowhere) and
// PointerRoot (keys go where the pointer is), as on a desktop without a window manager.
TEST_F(X11WindowShellTest, KeyboardFocusOnNoWindowIsReadAndSetAsItIs) {
    // The window has to be on screen: X refuses to focus a window that is not viewable, and the
    // last case below focuses this one.
    auto shell = open_top_level();
    ASSERT_TRUE(shell);
    using K = KeyboardFocus::Kind;
    struct Case {
        xcb_window_t x11_focus;
        std::uint8_t revert_to;
        KeyboardFocus focus;
    };
    const Case cases[] = {
        {XCB_NONE, XCB_INPUT_FOCUS_NONE, {K::Nowhere, 0}},
        {XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, {K::FollowsPointer, 0}},
        {shell->x11_window(), XCB_INPUT_FOCUS_PARENT, KeyboardFocus::on(shell->x11_window())},
    };
    for (const Case& c : cases) {
        xcb_set_input_focus(display.connection(), c.revert_to, c.x11_focus, XCB_CURRENT_TIME);
        display.sync();
        EXPECT_EQ(shell->keyboard_focus(), c.focus) << c.x11_focus;
    }
    for (const Case& c : cases) {
        // The root differs from all three targets, so a set_keyboard_focus that did nothing would
        // fail in each case.
        xcb_set_input_focus(display.connection(), XCB_INPUT_FOCUS_PARENT, display.root(), XCB_CURRENT_TIME);
        display.sync();
        shell->set_keyboard_focus(c.focus);
        // The shell sends its request on its own connection, which a sync on the display's
        // connection does not wait for, so the result is polled.
        EXPECT_TRUE(test::TestDisplay::eventually([&] { return display.focus() == c.x11_focus; }))
            << c.x11_focus;
    }
}

TEST_F(X11WindowShellTest, OpeningInsideAMissingParentFails) {
    std::string error;
    // Calls the shell directly, since the fixture's open() would count the expected null as a
    // failure.
    auto shell = X11WindowShell::open(
        {WindowParent::embedded(0x7ffffff), "", 100.0, 100.0, 1.0},
        [this](ShellWindow&) { return std::make_unique<test::RecordingWindowHandler>(log); }, &error);
    EXPECT_EQ(shell, nullptr);
    EXPECT_EQ(error, "the parent window does not exist");
}

TEST_F(X11WindowShellTest, SharedMemorySurfaceShowsItsWords) {
    auto shell = open_top_level();
    ASSERT_TRUE(shell);
    auto surface = shell->bind_surface();
    ASSERT_TRUE(surface);
    EXPECT_FALSE(surface->resize(0, 200));
    EXPECT_EQ(surface->width(), 0u);
    ASSERT_TRUE(surface->resize(400, 200));
    EXPECT_TRUE(static_cast<X11Surface&>(*surface).uses_shm());
    // Two frames in a row: the second must not be spoilt by the server still reading the first.
    for (const std::uint32_t colour : {0x00123456u, 0x00ABCDEFu}) {
        auto words = surface->words();
        ASSERT_EQ(words.size(), 400u * 200u);
        // Each row of 400 words is colour in its left half and blue in its right half, so a wrong
        // row length would shift the edge.
        for (std::size_t i = 0; i < words.size(); ++i) words[i] = (i % 400 < 200) ? colour : 0x000000FFu;
        surface->present();
    }
    shell->focused_window();  // a round trip: both puts are done
    const auto pixels = display.read_pixels(shell->x11_window(), 0, 0, 400, 200);
    ASSERT_EQ(pixels.size(), 400u * 200u);
    EXPECT_EQ(pixels[0], 0x00ABCDEFu);
    // The last row is checked on both sides of the edge: column 199 still has the second frame's
    // colour, column 200 is blue.
    EXPECT_EQ(pixels[199 * 400 + 199], 0x00ABCDEFu);
    EXPECT_EQ(pixels[199 * 400 + 200], 0x000000FFu);

    // A size no window can have leaves no buffer behind, rather than the old one of another shape.
    EXPECT_FALSE(surface->resize(40000, 10));
    EXPECT_EQ(surface->width(), 0u);
    EXPECT_TRUE(surface->words().empty());
}

// Uses no fixture, because it needs a screen larger than its 2500 x 1900 window to read every
// sampled row back. At 4 bytes a pixel the frame is 19,000,000 bytes.
TEST(X11SurfaceTest, PlainImagesAreCutIntoRequestsTheServerAccepts) {
    // Larger than the biggest request Xvfb takes (16 MB), so the frame must go in bands.
    test::XvfbServer server(2600, 2000);
    test::TestDisplay display;
    const std::uint16_t width = 2500, height = 1900;
    const xcb_window_t window = display.make_parent(width, height);
    // The surface draws over the display's own connection, so display.sync() below covers its
    // requests and the error check sees their effect.
    X11Surface surface({display.connection(), window, 24, false, nullptr});
    ASSERT_TRUE(surface.resize(width, height));
    EXPECT_FALSE(surface.uses_shm());
    auto words = surface.words();
    // Each pixel gets its own value: 4099 exceeds the row width, and the largest, 1899 * 4099 +
    // 2499 = 7,786,500, fits in 24 bits. A band put at the wrong row therefore shows up.
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<std::uint32_t>((i / width) * 4099 + i % width) & 0xFFFFFF;
    surface.present();
    display.sync();
    // xcb shuts the connection down when a request is longer than the server accepts, so an uncut
    // frame would fail here.
    ASSERT_FALSE(xcb_connection_has_error(display.connection()));
    // First, middle and last row, each sampled at every 97th column; row 1000 at x = 97 must read
    // 4,099,097.
    for (const std::int16_t row : {std::int16_t{0}, std::int16_t{1000}, std::int16_t{1899}}) {
        const auto pixels = display.read_pixels(window, 0, row, width, 1);
        ASSERT_EQ(pixels.size(), width);
        for (std::uint32_t x = 0; x < width; x += 97)
            ASSERT_EQ(pixels[x], (static_cast<std::uint32_t>(row) * 4099 + x) & 0xFFFFFF) << row << "," << x;
    }
}

}  // namespace
}  // namespace orvella
