// The program's Windows console side in the test's own process: UTF-16 text, the stop signal and the
// console control events that raise it, and the JACK library's absence.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "standalone/backends/jack_library.h"
#include "standalone/stop_signal.h"
#include "standalone/test_helpers.h"
#include "standalone/utf16.h"

namespace orvella {
namespace {

using test::eventually;

TEST(Utf16, ConvertsEveryPlaneBothWays) {
    struct Case {
        std::wstring wide;
        std::string narrow;
    };
    const std::vector<Case> cases = {
        {L"", ""},
        {L"Out: default", "Out: default"},
        {L"Gr\u00f6\u00dfe",
         "Gr\xc3\xb6\xc3\x9f"
         "e"},
        {L"\u540d\u524d", "\xe5\x90\x8d\xe5\x89\x8d"},
        // A character beyond the basic plane: a surrogate pair in UTF-16, four bytes in UTF-8.
        {L"\U0001F3B5 Mix", "\xf0\x9f\x8e\xb5 Mix"},
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(to_utf8(k.wide), k.narrow);
        EXPECT_EQ(to_utf16(k.narrow), k.wide);
    }
    // A lone surrogate cannot be written in UTF-8: it becomes U+FFFD, as Windows shows it.
    EXPECT_EQ(to_utf8(L"x\xd800y"), "x\xef\xbf\xbdy");
}

TEST(Utf16, SystemMessagesComeWithoutTheirLineBreak) {
    const std::string text = system_message(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    EXPECT_NE(text.back(), '.');
    EXPECT_EQ(system_message(0xDEADBEEF), "");
    // ERROR_BAD_EXE_FORMAT's text names the file it is about.
    const std::string bad = system_message(ERROR_BAD_EXE_FORMAT, "libjack64.dll");
    EXPECT_NE(bad.find("libjack64.dll"), std::string::npos) << bad;
    EXPECT_EQ(bad.find("%1"), std::string::npos) << bad;
}

TEST(StopSignal, ARequestFromAnotherThreadEndsTheWaitAndReachesTheForward) {
    StopSignal stop;
    std::atomic<int> forwarded{0};
    stop.forward_to([](void* count) noexcept { static_cast<std::atomic<int>*>(count)->fetch_add(1); },
                    &forwarded);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request();
    });
    stop.wait();
    EXPECT_TRUE(stop.requested());
    other.join();
    EXPECT_EQ(forwarded.load(), 1);
    stop.wait();  // stays raised
}

// The console delivers its control events by starting kernel32's CtrlRoutine on a new thread of the
// process, with the event as the argument; this is that delivery.
void deliver(DWORD event) {
    const auto routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
    ASSERT_NE(routine, nullptr);
    HANDLE thread =
        CreateThread(nullptr, 0, routine, reinterpret_cast<void*>(static_cast<ULONG_PTR>(event)), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
}

TEST(StopSignal, CtrlCAndCtrlBreakRaiseItAndLeaveTheProcessRunning) {
    for (const DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT}) {
        StopSignal stop;
        stop_on_signals(stop);
        deliver(event);
        EXPECT_TRUE(eventually([&] { return stop.requested(); })) << event;
    }
    EXPECT_EQ(STOP_KEYS, "Ctrl-C or Ctrl-Break");
}

TEST(JackLibrary, WithoutJackInstalledTheReasonSaysSo) {
    try {
        jack::library();
        FAIL() << "libjack64.dll loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "JACK is not installed (libjack64.dll was not found)");
    }
}

}  // namespace
}  // namespace orvella
