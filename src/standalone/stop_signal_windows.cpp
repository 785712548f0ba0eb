#include <windows.h>

#include <stdexcept>

#include "standalone/stop_signal.h"

namespace orvella {
namespace {

std::atomic<StopSignal*> signal_target{nullptr};

HANDLE event_of(std::intptr_t native) {
    return reinterpret_cast<HANDLE>(native);
}

// Runs on a thread the system starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
    StopSignal* stop = signal_target.load(std::memory_order_acquire);
    if (stop == nullptr) return FALSE;
    stop->request();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // The console is closing or the session ends: the process is ended as soon as this returns, so give
    // the main thread the time to stop the audio and close the window first; its exit ends this thread.
    Sleep(4000);
    return FALSE;
}

}  // namespace

const std::string_view STOP_KEYS = "Ctrl-C or Ctrl-Break";

StopSignal::StopSignal()
    : native_(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
    if (native_ == 0) throw std::runtime_error("could not create an event");
}

StopSignal::~StopSignal() {
    StopSignal* self = this;
    signal_target.compare_exchange_strong(self, nullptr);
    CloseHandle(event_of(native_));
}

void StopSignal::request() noexcept {
    requested_.store(true, std::memory_order_release);
    // Manual reset: the event stays signalled for every waiter.
    SetEvent(event_of(native_));
    if (const Forward forward = forward_.load(std::memory_order_acquire); forward != nullptr) {
        forward(forward_context_.load(std::memory_order_relaxed));
    }
}

void StopSignal::forward_to(Forward forward, void* context) noexcept {
    forward_context_.store(context, std::memory_order_relaxed);
    forward_.store(forward, std::memory_order_release);
}

void StopSignal::wait() const {
    while (!requested()) {
        if (WaitForSingleObject(event_of(native_), INFINITE) == WAIT_FAILED) return;
    }
}

void stop_on_signals(StopSignal& stop) {
    signal_target.store(&stop, std::memory_order_release);
    SetConsoleCtrlHandler(&on_console_event, TRUE);
}

}  // namespace orvella
