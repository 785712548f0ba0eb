#pragma once
// How other threads reach a window: an eventfd the window's loop watches, plus a close flag.
// request_close() and wake() are async-signal-safe, so a SIGTERM handler may call them.

#include <atomic>
#include <memory>

namespace orvella {

class WakeSignal {
  public:
    // Throws std::system_error when no eventfd can be had.
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // [any thread, signal handlers included]
    void wake();
    void request_close();

    // [window thread] Readable while a wake-up is pending.
    int fd() const { return fd_; }
    // Clears pending wake-ups; true when a close was requested since the last call.
    bool consume();

  private:
    int fd_ = -1;
    std::atomic<bool> close_requested_{false};
};

}  // namespace orvella
