// The Win32 window shell under wine, in a private Xvfb: windows it makes, the messages it turns into
// window events, its own timer, capture and focus, closing, and its presenter surface.

#include "window/win32_window_shell.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "support/recording_window_handler.h"
#include "window/win32_surface.h"
#include "windows/win32_test_windows.h"

namespace orvella {
namespace {

using namespace std::chrono_literals;
using test::EventLog;
using test::pump_messages_for;
using test::pump_messages_until;
using test::TestParentWindow;

// Packs a point as mouse messages carry it: x in the low 16 bits, y in the high 16.
LPARAM at(int x, int y) {
    return MAKELPARAM(x, y);
}

// The lParam of a key message: repeat count 1, the scan code, the extended flag, and for a release
// the previous-state and transition bits.
LPARAM key_bits(unsigned scan_code, bool extended, bool release = false) {
    // For the keypad's Enter, key_bits(0x1C, true) gives 0x011C0001: the count in the low word,
    // the scan code from bit 16, the extended flag in bit 24.
    std::uint32_t bits = 1u | (scan_code << 16) | (extended ? 1u << 24 : 0u);
    // Sets bits 30 and 31, so releasing A, key_bits(0x1E, false, true), gives 0xC01E0001.
    if (release) bits |= 3u << 30;
    return static_cast<LPARAM>(bits);
}

// Gives each test a fresh host window and a fresh log. A shell opened here gets a handler that
// shares the log, so the log can still be read after the shell and its window are gone. The shell
// is a local of the test body and therefore goes before the parent does.
class Win32WindowShellTest : public ::testing::Test {
  protected:
    // Returns null when the window cannot be made; the reason then goes to `error` if the caller
    // passed one.
    std::unique_ptr<Win32WindowShell> open(const WindowOptions& options, std::string* error = nullptr) {
        return Win32WindowShell::open(
            options, [this](ShellWindow&) { return std::make_unique<test::RecordingWindowHandler>(log); },
            error);
    }
    // Opens a child of 400 by 200 logical units, so a scale of 2.0 makes it 800 by 400 pixels.
    std::unique_ptr<Win32WindowShell> open_child(double scale = 1.0) {
        auto shell = open({WindowParent::embedded(reinterpret_cast<NativeHandle>(parent.hwnd())), "ORVELLA",
                           400.0, 200.0, scale});
        // ASSERT_TRUE cannot be used in a function that returns a value, so this only records the
        // failure and each caller must assert the shell again before using it.
        EXPECT_TRUE(shell);
        return shell;
    }
    // Posts rather than sends: the message goes through the thread's queue, where TranslateMessage
    // can see it, and nothing has happened yet on return. The test must pump messages before it
    // looks at the log.
    void post(const Win32WindowShell& shell, UINT message, WPARAM wparam, LPARAM lparam) {
        PostMessageW(shell.hwnd(), message, wparam, lparam);
    }

    TestParentWindow parent{1000, 700};
    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
};

TEST_F(Win32WindowShellTest, TopLevelWindowHasItsTitleAndAFixedClientArea) {
    // The title is UTF-8 with characters of two and three bytes. The literal is split before the
    // last "e" because a hex escape takes every hex digit that follows, and "\x9Fe" would be read
    // as a single escape.
    const std::string title =
        "ORVELLA \xE2\x80\x94 Gr\xC3\xBC\xC3\x9F"
        "e";
    auto shell = open({WindowParent::top_level(), title, 800.0, 418.0, 1.25});
    ASSERT_TRUE(shell);
    HWND window = shell->hwnd();
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    EXPECT_EQ(std::wstring(text), L"ORVELLA \u2014 Gr\u00FC\u00DFe");
    // The client area, without frame and caption, is the scaled size: 800 * 1.25 = 1000, and 418 *
    // 1.25 = 522.5, which is rounded up to 523.
    EXPECT_EQ(test::client_size(window), std::make_pair(1000, 523));
    EXPECT_EQ(shell->physical_width(), 1000u);
    EXPECT_EQ(shell->physical_height(), 523u);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CHILD), 0u) << "not resizable, not a child";
    EXPECT_NE(style & WS_CAPTION, 0u);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(shell->parent_of(shell->native_handle()), 0u);
    // There is no file descriptor to wait on; the window lives on its thread's message queue.
    EXPECT_EQ(shell->poll_fd(), -1);
}

TEST_F(Win32WindowShellTest, ChildWindowSitsAtItsParentsOriginAndFailsWithoutOne) {
    auto shell = open_child(2.0);
    ASSERT_TRUE(shell);
    const NativeHandle child = shell->native_handle();
    EXPECT_EQ(child, reinterpret_cast<NativeHandle>(shell->hwnd()));
    EXPECT_EQ(GetParent(shell->hwnd()), parent.hwnd());
    EXPECT_EQ(shell->parent_of(child), reinterpret_cast<NativeHandle>(parent.hwnd()));
    EXPECT_EQ(parent.children(), std::vector<HWND>{shell->hwnd()});
    EXPECT_EQ(test::client_size(shell->hwnd()), std::make_pair(800, 400));
    // The window's rectangle is in screen coordinates, so the parent's client origin is converted
    // to them before the two are compared.
    RECT r{};
    GetWindowRect(shell->hwnd(), &r);
    POINT origin{0, 0};
    ClientToScreen(parent.hwnd(), &origin);
    EXPECT_EQ(r.left, origin.x);
    EXPECT_EQ(r.top, origin.y);
    EXPECT_TRUE(shell->window_exists(child));
    EXPECT_FALSE(shell->window_exists(0));

    // Makes a handle that was once a real window and no longer is, so opening fails on the check
    // for existence and not on a null handle.
    TestParentWindow gone(100, 100);
    const auto gone_handle = reinterpret_cast<NativeHandle>(gone.hwnd());
    gone.destroy();
    std::string error;
    EXPECT_EQ(open({WindowParent::embedded(gone_handle), "ORVELLA", 400.0, 200.0, 1.0}, &error), nullptr);
    EXPECT_EQ(error, "the parent window does not exist");
}

// Pointer and buttons come as real input (SendInput), so that the thread's key state knows the
// buttons; the wheel comes as messages, which Windows sends to the focus window.
TEST_F(Win32WindowShellTest, PointerButtonsAndWheelInLogicalUnits) {
    auto shell = open_child(2.0);
    ASSERT_TRUE(shell);
    // Lets the messages from opening the window pass before any input is made.
    pump_messages_for(50ms);
    // SetCursorPos takes screen coordinates, while the test thinks in the child's client pixels.
    const auto move_to = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(shell->hwnd(), &p);
        SetCursorPos(p.x, p.y);
    };
    const auto press = [](DWORD flags, DWORD data = 0) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        input.mi.mouseData = data;
        SendInput(1, &input, sizeof input);
    };
    move_to(100, 60);
    // Each step is awaited before the next input is made. Windows merges pointer moves that are
    // still waiting, and the exact counts below depend on every move being seen by itself.
    ASSERT_TRUE(pump_messages_until([&] { return log->count<PointerMove>() == 1; }));
    press(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(pump_messages_until([&] { return log->count<ButtonDown>() == 1; }));
    EXPECT_TRUE(shell->any_button_down());
    // The turn is the signed high word of wParam in units of WHEEL_DELTA: one notch is 1 line, and
    // half a notch on the horizontal wheel is 0.5 in x. The cast to WORD keeps the sign bits of
    // the -2 notches within those 16 bits.
    post(*shell, WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, WHEEL_DELTA), at(5, 5));
    post(*shell, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), at(5, 5));
    post(*shell, WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA / 2), at(5, 5));
    // Presses and releases a second button while the left one is still down. Its release must not
    // end the capture, which lasts until no button is held.
    press(MOUSEEVENTF_XDOWN, XBUTTON1);
    press(MOUSEEVENTF_XUP, XBUTTON1);
    ASSERT_TRUE(pump_messages_until([&] { return log->count<ButtonUp>() == 1; }));
    EXPECT_TRUE(shell->has_capture()) << "held from the press until the last release";

    // The pointer leaves the window while the button is down: it stays ours.
    move_to(900, 500);
    ASSERT_TRUE(pump_messages_until([&] { return log->count<PointerMove>() == 2; }));
    press(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(pump_messages_until([&] { return log->count<ButtonUp>() == 2; }));
    EXPECT_FALSE(shell->has_capture());
    EXPECT_FALSE(shell->any_button_down());

    const auto moves = log->all<PointerMove>();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_DOUBLE_EQ(moves[0].x, 50.0);
    EXPECT_DOUBLE_EQ(moves[0].y, 30.0);
    EXPECT_DOUBLE_EQ(moves[1].x, 450.0);
    EXPECT_DOUBLE_EQ(moves[1].y, 250.0);
    const auto downs = log->all<ButtonDown>();
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].button, MouseButton::Left);
    EXPECT_EQ(downs[1].button, MouseButton::Back);
    EXPECT_EQ(log->capture_after_down, (std::vector<bool>{true, true}));
    const auto ups = log->all<ButtonUp>();
    // The side button was released first, inside the left button's press, so it comes first here.
    EXPECT_EQ(ups[0].button, MouseButton::Back);
    EXPECT_EQ(ups[1].button, MouseButton::Left);
    const auto turns = log->all<WheelTurn>();
    ASSERT_EQ(turns.size(), 3u);
    for (const auto& t : turns) EXPECT_EQ(t.unit, WheelTurn::Unit::Lines);
    EXPECT_EQ(turns[0].y, 1.0f);
    EXPECT_EQ(turns[1].y, -2.0f);
    EXPECT_EQ(turns[2].x, 0.5f);
    EXPECT_EQ(turns[2].y, 0.0f);
    // Leaving the window with the button held and then releasing it outside must not produce a
    // second enter.
    EXPECT_EQ(log->count<PointerEnter>(), 1u);
}

// Runs the same window first with keys unwanted and then with them wanted, and checks both ends:
// the host's record of key messages and the shell's log.
TEST_F(Win32WindowShellTest, KeysArriveOnlyWhileTheWindowWantsThemAll) {
    auto shell = open_child();
    // A host with dialog-style key handling asks this question to learn whether the window takes
    // all keys, so the answer must follow set_wants_all_keys.
    ASSERT_TRUE(shell);
    // Not wanted: the keys go on to the host's window.
    EXPECT_EQ(SendMessageW(shell->hwnd(), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
    post(*shell, WM_KEYDOWN, VK_RETURN, key_bits(0x1C, false));
    post(*shell, WM_KEYUP, VK_RETURN, key_bits(0x1C, false, true));
    ASSERT_TRUE(pump_messages_until([&] { return parent.keys.size() == 2; }));
    EXPECT_EQ(parent.keys, (std::vector<WPARAM>{VK_RETURN, VK_RETURN}));
    EXPECT_EQ(log->count<KeyPress>() + log->count<KeyRelease>(), 0u);

    shell->set_wants_all_keys(true);
    EXPECT_EQ(SendMessageW(shell->hwnd(), WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    // The message loop's TranslateMessage makes the characters, which come with their press.
    post(*shell, WM_KEYDOWN, VK_RETURN, key_bits(0x1C, false));
    // Differs from the press before it only in the extended bit; the logical key stays "Enter" and
    // just the code becomes "NumpadEnter".
    post(*shell, WM_KEYDOWN, VK_RETURN, key_bits(0x1C, true));
    post(*shell, WM_KEYDOWN, VK_ESCAPE, key_bits(0x01, false));
    // The virtual key is the capital 'A', but the logical key expected below is "a": the text
    // comes from the translated character, with no Shift held.
    post(*shell, WM_KEYDOWN, 'A', key_bits(0x1E, false));
    post(*shell, WM_KEYDOWN, VK_F5, key_bits(0x3F, false));
    post(*shell, WM_KEYUP, 'A', key_bits(0x1E, false, true));
    ASSERT_TRUE(pump_messages_until([&] { return log->count<KeyRelease>() == 1; }));
    // Pumps on after the release, so that a press reported twice or a late character would still
    // show up in the count of five.
    pump_messages_for(50ms);
    const auto presses = log->all<KeyPress>();
    ASSERT_EQ(presses.size(), 5u);
    struct Expected {
        LogicalKey::Kind kind;
        const char* key;
        const char* code;
    };
    const Expected expected[] = {{LogicalKey::Kind::Named, "Enter", "Enter"},
                                 {LogicalKey::Kind::Named, "Enter", "NumpadEnter"},
                                 {LogicalKey::Kind::Named, "Escape", "Escape"},
                                 {LogicalKey::Kind::Text, "a", "KeyA"},
                                 {LogicalKey::Kind::Named, "F5", "F5"}};
    for (std::size_t i = 0; i < presses.size(); ++i) {
        EXPECT_EQ(presses[i].key.kind, expected[i].kind) << i;
        EXPECT_EQ(presses[i].key.value, expected[i].key) << i;
        EXPECT_EQ(presses[i].code, expected[i].code) << i;
    }
    const auto release = log->all<KeyRelease>()[0];
    EXPECT_EQ(release.code, "KeyA");
    EXPECT_EQ(parent.keys.size(), 2u) << "nothing more went to the host";
}

TEST_F(Win32WindowShellTest, FocusRequestsAreCarriedOutAfterTheHandlerAndReported) {
    auto shell = open_child();
    ASSERT_TRUE(shell);
    // Puts the focus on the host first, so that the child's gain is a real change and gets
    // reported.
    SetFocus(parent.hwnd());
    ASSERT_EQ(shell->focused_window(), reinterpret_cast<NativeHandle>(parent.hwnd()));
    log->focus_on_press = true;
    // The press is only posted; the focus must move as a result of handling it, with no call to
    // set_focus by the test.
    post(*shell, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 10));
    ASSERT_TRUE(pump_messages_until([&] { return log->count<FocusGain>() == 1; }));
    EXPECT_EQ(shell->focused_window(), shell->native_handle());
    // The same call hands the focus to another window, given by its handle; the child then reports
    // the loss.
    shell->set_focus(reinterpret_cast<NativeHandle>(parent.hwnd()));
    ASSERT_TRUE(pump_messages_until([&] { return log->count<FocusLoss>() == 1; }));
    EXPECT_EQ(GetFocus(), parent.hwnd());
}

TEST_F(Win32WindowShellTest, ResizeIsReportedOnceInBothUnits) {
    auto shell = open_child(2.0);
    ASSERT_TRUE(shell);
    // The first call changes only the size, the second only the position: SWP_NOSIZE makes Windows
    // ignore its zero width and height. At scale 2.0, 600 by 300 pixels are 300 by 150 logical
    // units.
    SetWindowPos(shell->hwnd(), nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(shell->hwnd(), nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump_messages_for(50ms);
    const auto resizes = log->all<WindowResize>();
    ASSERT_EQ(resizes.size(), 1u) << "the move alone is no resize";
    EXPECT_DOUBLE_EQ(resizes[0].logical_width, 300.0);
    EXPECT_DOUBLE_EQ(resizes[0].logical_height, 150.0);
    EXPECT_EQ(resizes[0].physical_width, 600u);
    EXPECT_EQ(resizes[0].physical_height, 300u);
}

// Both windows write to the same log, so the count of closings goes from 1 to 2 over the test, and
// any further step must leave it unchanged.
TEST_F(Win32WindowShellTest, CloseMessageAndDestroyedParentEndTheWindowOnce) {
    {
        auto shell = open({WindowParent::top_level(), "ORVELLA", 200.0, 100.0, 1.0});
        ASSERT_TRUE(shell);
        HWND window = shell->hwnd();
        post(*shell, WM_CLOSE, 0, 0);
        // The message was posted, so the window closes only once the loop has taken it.
        ASSERT_TRUE(pump_messages_until([&] { return !shell->is_open(); }));
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(shell->native_handle(), 0u);
        shell->close();  // harmless once closed
        shell->dispatch();
        EXPECT_EQ(log->closings, 1);
    }
    auto shell = open_child();
    ASSERT_TRUE(shell);
    // Windows destroys the children within DestroyWindow itself, so the shell must know at once
    // that it is gone, with no pumping in between.
    parent.destroy();
    EXPECT_FALSE(shell->is_open());
    EXPECT_EQ(log->closings, 2);
    shell->tick();  // harmless once gone
    // Destroying the shell object after its window has gone must not report a second closing.
    shell.reset();
    EXPECT_EQ(log->closings, 2);
}

// The window ticks itself through the thread's message loop, as in a plug-in host, and runs the
// host's duty after every tick; hidden (or inside a hidden host window), it skips its frame ticks
// but still runs the duty.
TEST_F(Win32WindowShellTest, OwnTimerTicksAndRunsTheHostsDutyHiddenOrNot) {
    auto shell = open_child();
    ASSERT_TRUE(shell);
    int duties = 0;
    shell->set_after_tick([&] { ++duties; });
    // Ticks of 15 ms: at least 300 ms and 5 ticks, and no more than twice as many ticks as the time held
    // (a loaded machine delays timer messages, it never adds any).
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] { return std::chrono::steady_clock::now() - start; };
    // Waits for both the time and the ticks; the long limit only matters on a very slow machine.
    EXPECT_TRUE(pump_messages_until([&] { return elapsed() >= 300ms && log->ticks >= 5; }, 20s));
    EXPECT_GE(log->ticks, 5);
    // Bounds the ticks by the time that really passed: after 300 ms, 300 / 15 = 20 periods allow
    // at most 41 ticks.
    EXPECT_LE(log->ticks, 2 * (elapsed() / 15ms) + 1);
    EXPECT_EQ(duties, log->ticks);

    // Hides the child itself in the first round and its parent in the second. The child keeps its
    // own visible style in the second, but IsWindowVisible is false for both, since it also looks
    // at the ancestors.
    for (const bool hide_parent : {false, true}) {
        if (hide_parent) {
            ShowWindow(parent.hwnd(), SW_HIDE);
        } else {
            shell->set_visible(false);
        }
        EXPECT_FALSE(IsWindowVisible(shell->hwnd()));
        // Taken after hiding and with no pumping in between, so any later frame tick counts as a
        // fault of the hidden state.
        const int ticks = log->ticks, duties_before = duties;
        const auto hidden = std::chrono::steady_clock::now();
        // The result is not used; the two expectations below tell which condition was missed.
        pump_messages_until(
            [&] { return std::chrono::steady_clock::now() - hidden >= 150ms && duties - duties_before >= 3; },
            20s);
        EXPECT_EQ(log->ticks, ticks) << hide_parent;
        EXPECT_GE(duties - duties_before, 3) << hide_parent;
        // Shows both windows whichever was hidden, so that the next round starts from a visible
        // child; the frame ticks must then resume.
        ShowWindow(parent.hwnd(), SW_SHOW);
        shell->set_visible(true);
        EXPECT_TRUE(pump_messages_until([&] { return log->ticks > ticks; })) << hide_parent;
    }
}

TEST_F(Win32WindowShellTest, CloseRequestFromAnotherThreadEndsTheOwnLoop) {
    auto shell = open({WindowParent::top_level(), "ORVELLA", 200.0, 100.0, 1.0});
    ASSERT_TRUE(shell);
    int set_duties = 0, run_duties = 0;
    shell->set_after_tick([&] { ++set_duties; });
    // The other thread holds its own share of the signal and touches nothing of the shell, which
    // belongs to this thread.
    std::shared_ptr<WakeSignal> wake = shell->wake_signal();
    // Carries the number of ticks from the loop to the other thread, hence atomic; run_duties
    // itself is used on this thread alone.
    std::atomic<int> ticked{0};
    // From here to the join there must be no early return, such as a failed ASSERT: destroying a
    // thread that is still joinable ends the program.
    std::thread other([wake, &ticked] {
        // Five ticks first, however long a busy machine takes for them; then a wake-up, then the close.
        const auto give_up = std::chrono::steady_clock::now() + 20s;
        // Gives up after 20 seconds, so that the close is still requested and run() can return
        // even if the ticks never come.
        while (ticked.load() < 5 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(10ms);
        wake->wake();
        std::this_thread::sleep_for(50ms);
        wake->request_close();
    });
    // Blocks in the shell's own loop until the close request ends it.
    shell->run([&] { ticked.store(++run_duties); });
    other.join();
    EXPECT_FALSE(shell->is_open());
    EXPECT_EQ(log->closings, 1);
    EXPECT_GE(log->ticks, 5);
    EXPECT_EQ(run_duties, log->ticks) << "run()'s own duty replaces the one set";
    EXPECT_EQ(set_duties, 0);
}

TEST_F(Win32WindowShellTest, SurfaceShowsItsWordsAndValidatesTheWindow) {
    auto shell = open_child();
    ASSERT_TRUE(shell);
    pump_messages_for(50ms);
    // Kept as the baseline for the repaint that is asked for further down.
    const std::size_t repaints = log->count<RepaintRequest>();
    EXPECT_GE(repaints, 1u) << "the first paint";

    auto surface = shell->bind_surface();
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->resize(400, 200));
    EXPECT_EQ(surface->words().size(), 400u * 200u);
    // A view of the surface's buffer: what is written here is what present() shows. It must not be
    // used after the resize below.
    auto words = surface->words();
    for (std::uint32_t y = 0; y < 200; ++y)
        for (std::uint32_t x = 0; x < 400; ++x) words[y * 400 + x] = (x << 16) ^ (y << 8) ^ ((x + y) & 0xFF);
    const std::vector<std::uint32_t> expected(words.begin(), words.end());
    // Marks the whole window as needing paint, so that present() has a region to validate.
    InvalidateRect(shell->hwnd(), nullptr, FALSE);
    surface->present();
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(shell->hwnd(), &update, FALSE)) << "the region is validated";
    std::vector<std::uint32_t> masked = expected;
    for (auto& w : masked) w &= 0xFFFFFFu;
    EXPECT_EQ(test::window_pixels(shell->hwnd(), 400, 200), masked);

    // A paint request from the system reaches the handler.
    InvalidateRect(shell->hwnd(), nullptr, FALSE);
    ASSERT_TRUE(pump_messages_until([&] { return log->count<RepaintRequest>() > repaints; }));
    // Handling the paint must validate the region as well, or Windows would go on producing
    // WM_PAINT without end.
    EXPECT_FALSE(GetUpdateRect(shell->hwnd(), &update, FALSE));

    // A size no window can have leaves no buffer behind, rather than the old one of another shape.
    EXPECT_FALSE(surface->resize(40000, 10));
    EXPECT_EQ(surface->width(), 0u);
    EXPECT_TRUE(surface->words().empty());
    surface->present();  // harmless without a buffer
}

}  // namespace
}  // namespace orvella
