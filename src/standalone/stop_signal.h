#pragma once
// The one way to end the standalone program: a flag plus an eventfd that wakes whichever loop the main
// thread runs. Signal handlers, backend threads and the window may all raise it.

#include <atomic>

namespace orvella {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // Async-signal-safe; any thread.
    void request() noexcept;
    bool requested() const noexcept { return requested_.load(std::memory_order_acquire); }
    // Becomes readable once a stop is requested, and stays so.
    int fd() const noexcept { return fd_; }
    // Blocks the calling thread until a stop is requested.
    void wait() const;

private:
    int fd_ = -1;
    std::atomic<bool> requested_{false};
};

// Routes SIGINT and SIGTERM to `stop` for the rest of the process's life. [main thread, before other threads]
void stop_on_signals(StopSignal& stop);

}  // namespace orvella
