// The program's Windows console side in the test's own process: the stop signal and the console control
// events that raise it, and the JACK library's absence.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "standalone/backends/jack_library.h"
#include "standalone/stop_signal.h"
#include "standalone/test_helpers.h"

namespace orvella {
namespace {

using test::eventually;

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
