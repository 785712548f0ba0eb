// The editor in a real X server (a private Xvfb): what the window shows, and the gestures that
// synthetic pointer and key input produce.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>

#include "editor/editor_fakes.h"
#include "editor/panel_editor.h"
#include "linux/x11_test_display.h"
#include "plugin/eq_plugin.h"
#include "support/picture_compare.h"
#include "support/rendered_picture.h"
#include "support/xvfb_server.h"
#include "window/platform_window.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;
using test::GestureCall;

// Ticks the window as a host's timer would, every 15 ms, until `done` holds or five seconds pass.
bool drive_until(PlatformWindow& shell, const std::function<bool()>& done,
                 std::chrono::milliseconds limit = 5000ms) {
    // The steady clock keeps the limit right when the system time is changed.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        shell.tick();
        if (done()) return true;
        std::this_thread::sleep_for(15ms);
    }
    // One last look, in case the condition came true during the final sleep.
    return done();
}

// The condition never holds, so this ticks for the whole span. Tests use it to let the window
// draw, or to let late calls arrive, when there is no flag to wait for.
void drive_for(PlatformWindow& shell, std::chrono::milliseconds span) {
    drive_until(
        shell, [] { return false; }, span);
}

// Each test gets its own X server, plug-in and editor. Input comes from xdotool as a separate
// client, and the window reacts to it while the test drives the shell's ticks, so a test has to
// keep ticking between an input and its check.
class EditorX11Test : public ::testing::Test {
  protected:
    void open(WindowParent parent = WindowParent::top_level()) {
        handle = editor->open_window(parent, gui);
        ASSERT_TRUE(handle.has_window()) << handle.error();
        shell = handle.shell();
        drive_for(*shell, 150ms);
    }
    // Compares the window with a picture that orvella-render makes from the given arguments. Width
    // and height are in window pixels, so they grow with the scale. A channel may differ by up to
    // 2.
    void expect_window_shows(const std::vector<std::string>& render_args, std::uint16_t width = 800,
                             std::uint16_t height = 418) {
        int ref_width = 0, ref_height = 0;
        const auto expected = test::rendered_picture(ORVELLA_RENDER_PATH, render_args, ref_width, ref_height);
        ASSERT_FALSE(expected.empty()) << "orvella-render gave no picture";
        ASSERT_EQ(ref_width, width);
        ASSERT_EQ(ref_height, height);
        shell->focused_window();  // a round trip: the server has drawn every frame the window sent
        const auto shown =
            display.read_pixels(static_cast<xcb_window_t>(shell->native_handle()), 0, 0, width, height);
        // read_pixels gives an empty vector when the server refuses, and this check catches that
        // before the pictures are compared.
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_LE(test::largest_channel_difference(shown, expected), 2);
    }
    // Recorded gestures name a parameter by its index, so tests translate before they compare.
    std::uint32_t index_of(const Param& param) const {
        return static_cast<std::uint32_t>(plugin.params()->index_of(param.id()));
    }

    // The order of these members matters. The server must be up before the display connects, and
    // destruction runs backwards: the handle goes first, while the editor, the plug-in and the
    // server still exist.
    test::XvfbServer server;
    test::TestDisplay display;
    EqPlugin plugin;
    std::unique_ptr<PanelEditor> editor = std::make_unique<PanelEditor>(plugin.shares());
    std::shared_ptr<test::RecordingGui> gui = std::make_shared<test::RecordingGui>();
    EditorHandle handle;
    // Borrowed from the handle; do not use it once the handle has been replaced.
    PlatformWindow* shell = nullptr;
};

TEST_F(EditorX11Test, WindowShowsThePanelAndTheTitleOpensTheAboutBoxUntilEscape) {
    open();
    EXPECT_TRUE(editor->window_open());
    expect_window_shows({});

    // xdotool takes screen coordinates, so this point hits the title as long as the window sits at
    // the screen's top left corner.
    ASSERT_TRUE(test::xdotool({"mousemove", "100", "50", "click", "1"}));
    ASSERT_TRUE(drive_until(*shell, [&] { return editor->about().overlay_open.load(); }));
    // The flag can change before the new picture is drawn, so give the window a few more ticks
    // before reading pixels.
    drive_for(*shell, 60ms);
    expect_window_shows({"--about"});

    ASSERT_TRUE(test::xdotool({"key", "Escape"}));
    ASSERT_TRUE(drive_until(*shell, [&] { return !editor->about().overlay_open.load(); }));
    drive_for(*shell, 60ms);
    expect_window_shows({});
    // Opening and closing the About box must not touch a parameter.
    EXPECT_TRUE(gui->calls.empty());
}

TEST_F(EditorX11Test, DragOnAKnobSendsOneGesture) {
    open();
    const std::uint32_t volume = index_of(plugin.params()->volume);
    // Read before the drag, because the expected end value is relative to it.
    const float start = plugin.params()->volume.unmodulated_normalised();
    ASSERT_TRUE(test::xdotool({"mousemove", "688", "305", "mousedown", "1"}));
    // Wait for the press to be handled before moving, so that the movement belongs to a running
    // gesture.
    ASSERT_TRUE(drive_until(*shell, [&] { return gui->count(GestureCall::Begin) == 1; }));
    ASSERT_TRUE(test::xdotool({"mousemove", "688", "280", "mousemove", "688", "255", "mouseup", "1"}));
    ASSERT_TRUE(drive_until(*shell, [&] { return gui->count(GestureCall::End) == 1; }));
    // Extra ticks let a surplus call show up before the calls are counted.
    drive_for(*shell, 60ms);

    const auto& calls = gui->calls;
    // Begin, at least one Set, and End. The index size - 2 below relies on this.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), (GestureCall{GestureCall::Begin, volume}));
    EXPECT_EQ(calls.back(), (GestureCall{GestureCall::End, volume}));
    EXPECT_EQ(gui->count(GestureCall::Begin), 1u);
    EXPECT_EQ(gui->count(GestureCall::End), 1u);
    const GestureCall& last_value = calls[calls.size() - 2];
    EXPECT_EQ(last_value.kind, GestureCall::Set);
    EXPECT_EQ(last_value.param, volume);
    // The pointer went from y 305 up to 255, which is 50 pixels at 0.005 each: the value rises by
    // 0.25.
    EXPECT_NEAR(last_value.value, start + 50 * 0.005f, 1e-5f);
}

TEST_F(EditorX11Test, ScaleSetsTheWindowSizeAndIsRefusedWhileOpen) {
    // The scale has to be set before opening; 800 x 418 then becomes a window of 1600 x 836, while
    // logical_size stays unscaled.
    ASSERT_TRUE(editor->set_scale(2.0f));
    open();
    auto geometry = xcb_get_geometry_reply(
        display.connection(),
        xcb_get_geometry(display.connection(), static_cast<xcb_window_t>(shell->native_handle())), nullptr);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->width, 1600);
    EXPECT_EQ(geometry->height, 836);
    // XCB hands over replies that the caller must free.
    std::free(geometry);
    EXPECT_EQ(editor->logical_size(), std::make_pair(800.0, 418.0));
    expect_window_shows({"--scale", "2"}, 1600, 836);

    EXPECT_FALSE(editor->set_scale(1.0f));
    EXPECT_EQ(editor->scale(), 2.0f);
    // Assigning an empty handle closes the window, after which the scale may change again. From
    // here on shell must not be used.
    handle = EditorHandle();
    EXPECT_FALSE(editor->window_open());
    EXPECT_TRUE(editor->set_scale(1.0f));
}

TEST_F(EditorX11Test, ForwardedEnterClosesTheOverlayAtTheNextTick) {
    open();
    ASSERT_TRUE(test::xdotool({"mousemove", "100", "50", "click", "1"}));
    ASSERT_TRUE(drive_until(*shell, [&] { return editor->about().overlay_open.load(); }));
    const auto enter = [](std::uint32_t modifiers) {
        return KeyPress{LogicalKey{LogicalKey::Kind::Named, "Enter"}, "Enter", modifiers};
    };
    EXPECT_FALSE(editor->forward_key(enter(modifier::CONTROL))) << "modifiers refuse";
    EXPECT_FALSE(editor->forward_key(KeyPress{LogicalKey{LogicalKey::Kind::Text, "a"}, "KeyA", 0}));
    EXPECT_TRUE(editor->forward_key(enter(0)));
    EXPECT_TRUE(editor->about().overlay_open);
    shell->tick();
    EXPECT_FALSE(editor->about().overlay_open);
}

// On a desktop without a window manager the focus often names no window: it follows the pointer
// (PointerRoot) or goes nowhere (None). The About box takes the keyboard and gives back exactly that.
TEST_F(EditorX11Test, TheAboutBoxGivesBackFocusThatNamedNoWindow) {
    open();
    const auto child = static_cast<xcb_window_t>(shell->native_handle());
    for (const xcb_window_t before : {xcb_window_t{XCB_INPUT_FOCUS_POINTER_ROOT}, xcb_window_t{XCB_NONE}}) {
        SCOPED_TRACE(before);
        // PointerRoot and None are also valid revert-to values with the same numbers, so one
        // variable serves both arguments.
        xcb_set_input_focus(display.connection(), static_cast<std::uint8_t>(before), before,
                            XCB_CURRENT_TIME);
        // The request may still sit in this connection's buffer; the round trip makes sure the
        // server has applied it before another client clicks.
        display.sync();
        ASSERT_EQ(display.focus(), before);
        ASSERT_TRUE(test::xdotool({"mousemove", "100", "50", "click", "1"}));
        ASSERT_TRUE(drive_until(*shell, [&] { return editor->about().overlay_open.load(); }));
        // The overlay flag and the server's focus change at different moments, so each gets its
        // own wait.
        ASSERT_TRUE(drive_until(*shell, [&] { return display.focus() == child; }));
        ASSERT_TRUE(test::xdotool({"key", "Escape"}));
        ASSERT_TRUE(drive_until(*shell, [&] { return !editor->about().overlay_open.load(); }));
        EXPECT_TRUE(drive_until(*shell, [&] { return display.focus() == before; })) << display.focus();
    }
}

TEST_F(EditorX11Test, ChildWindowOfAHostGoesAwayWithItsHandle) {
    // At 1000 x 600 the parent is larger than the 800 x 418 panel, so it does not clip the child.
    // It has depth 32 where the server offers it.
    const xcb_window_t parent = display.make_parent(1000, 600, display.has_depth32());
    open(WindowParent::embedded(parent));
    // Copied now because the shell is gone by the time the window's disappearance is checked.
    const NativeHandle child = shell->native_handle();
    EXPECT_EQ(shell->parent_of(child), parent);
    expect_window_shows({});

    // The About box took the focus from the host's window; disposing of the handle gives it back.
    xcb_set_input_focus(display.connection(), XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME);
    display.sync();
    ASSERT_EQ(shell->focused_window(), parent);
    ASSERT_TRUE(test::xdotool({"mousemove", "100", "50", "click", "1"}));
    ASSERT_TRUE(drive_until(*shell, [&] { return editor->about().overlay_open.load(); }));
    drive_for(*shell, 50ms);
    // Without this the later check would prove nothing, as the focus might never have left the
    // parent.
    ASSERT_EQ(shell->focused_window(), child);

    handle = EditorHandle();
    EXPECT_FALSE(editor->window_open());
    EXPECT_FALSE(editor->about().overlay_open);
    // There is no shell left to tick, so this just polls the server until the closing requests
    // have arrived.
    EXPECT_TRUE(test::TestDisplay::eventually([&] { return display.focus() == parent; }));
    EXPECT_TRUE(
        test::TestDisplay::eventually([&] { return !display.exists(static_cast<xcb_window_t>(child)); }));
}

}  // namespace
}  // namespace orvella
