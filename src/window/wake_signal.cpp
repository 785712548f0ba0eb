// The wake-up as an eventfd (Linux).

#include "window/wake_signal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace orvella {

static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need a lock-free flag");

// Non-blocking, so neither a saturated counter in wake() nor an empty one in consume() can stall
// its caller.
WakeSignal::WakeSignal() : handle_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (handle_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

WakeSignal::~WakeSignal() {
    close(handle_);
}

void WakeSignal::wake() {
    const std::uint64_t one = 1;
    // EAGAIN means the counter is saturated, which still leaves the fd readable.
    [[maybe_unused]] const ssize_t written = write(handle_, &one, sizeof one);
}

// The flag is set before the wake-up, so the thread it wakes finds it.
void WakeSignal::request_close() {
    close_requested_.store(true, std::memory_order_release);
    wake();
}

// An interrupted or failed poll counts as no wake-up.
bool WakeSignal::wait_for(std::chrono::milliseconds timeout) const {
    pollfd p{handle_, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(timeout.count())) == 1;
}

// One read clears any number of wake-ups. Reading before taking the flag matters: the other way
// round, a close requested in between could lose its wake-up.
bool WakeSignal::consume() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(handle_, &count, sizeof count);
    return close_requested_.exchange(false, std::memory_order_acq_rel);
}

}  // namespace orvella
