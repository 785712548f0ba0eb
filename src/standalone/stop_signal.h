#pragma once
// The one way to end the standalone program: a flag plus a system object that wakes whichever loop the main
// thread runs (an eventfd on Linux, an event on Windows). Signal handlers (console control handlers on
// Windows), backend threads and the window may all raise it.

#include <atomic>
#include <cstdint>
#include <string_view>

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
    // Blocks the calling thread until a stop is requested.
    void wait() const;

    // Also calls `forward(context)` on every request, for a loop that watches a descriptor of its own.
    // `forward` must be async-signal-safe. Set it before anything can request a stop.
    using Forward = void (*)(void* context) noexcept;
    void forward_to(Forward forward, void* context) noexcept;

  private:
    // The eventfd (Linux) or event HANDLE (Windows) that becomes signalled on the first request and stays so.
    std::intptr_t native_;
    std::atomic<bool> requested_{false};
    std::atomic<void*> forward_context_{nullptr};
    std::atomic<Forward> forward_{nullptr};
};

// Routes the system's requests to end the program to `stop` for the rest of the process's life: SIGINT and
// SIGTERM on Linux, Ctrl-C, Ctrl-Break and the console's close on Windows. [main thread, before other
// threads]
void stop_on_signals(StopSignal& stop);

// How a user ends the program from its console, as messages name it.
extern const std::string_view STOP_KEYS;

}  // namespace orvella
