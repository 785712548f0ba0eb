// The wake-up as a manual-reset event object (Windows): set while a wake-up is pending.

#include <windows.h>

#include <system_error>

#include "window/wake_signal.h"

namespace orvella {

WakeSignal::WakeSignal() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (handle_ == nullptr)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateEventW");
}

WakeSignal::~WakeSignal() {
    CloseHandle(handle_);
}

void WakeSignal::wake() {
    SetEvent(handle_);
}

void WakeSignal::request_close() {
    // Stored before the event is set, so that a thread woken by it finds the request.
    close_requested_.store(true, std::memory_order_release);
    wake();
}

bool WakeSignal::wait_for(std::chrono::milliseconds timeout) const {
    return WaitForSingleObject(handle_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

bool WakeSignal::consume() {
    // Reset comes first: a request_close() landing between the two steps sets the event again, at
    // worst one wake-up too many. The other way round, its signal would be erased while the flag
    // stayed set.
    ResetEvent(handle_);
    return close_requested_.exchange(false, std::memory_order_acq_rel);
}

}  // namespace orvella
