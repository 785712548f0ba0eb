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

    // Also calls `forward(context)` on every request, for a loop that watches a descriptor of its own.
    // `forward` must be async-signal-safe. Set it before anything can request a stop.
    using Forward = void (*)(void* context) noexcept;
    void forward_to(Forward forward, void* context) noexcept;

  private:
    int fd_ = -1;
    std::atomic<bool> requested_{false};
    std::atomic<void*> forward_context_{nullptr};
    std::atomic<Forward> forward_{nullptr};
};

// Routes SIGINT and SIGTERM to `stop` for the rest of the process's life. [main thread, before other threads]
void stop_on_signals(StopSignal& stop);

}  // namespace orvella
