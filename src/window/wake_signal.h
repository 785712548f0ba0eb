#pragma once
// How other threads reach a window: a waitable object the window's loop watches, plus a close flag.
// request_close() and wake() are async-signal-safe, so a SIGTERM handler (or, on Windows, a console
// control handler's thread) may call them.

#include <atomic>
#include <chrono>
#include <memory>

namespace orvella {

// What a window loop waits on: an eventfd, readable while a wake-up is pending (Linux), or a
// manual-reset event object, signalled while one is pending (Windows).
#if defined(_WIN32)
using WakeHandle = void*;
#else
using WakeHandle = int;
#endif

class WakeSignal {
  public:
    // Throws std::system_error when the system gives no such object.
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // [any thread, signal handlers included]
    void wake();
    void request_close();

    // [window thread]
    WakeHandle handle() const { return handle_; }
    // Waits up to `timeout` for a wake-up; true when one is pending (it stays so until consume()).
    bool wait_for(std::chrono::milliseconds timeout) const;
    // Clears pending wake-ups; true when a close was requested since the last call.
    bool consume();

  private:
    WakeHandle handle_;
    std::atomic<bool> close_requested_{false};
};

}  // namespace orvella
