/*
 * Carries a stop request through an atomic flag and an eventfd. A signal reaches on_signal, which
 * finds the StopSignal through signal_target and calls request; that sets the flag, writes the
 * eventfd to wake wait, and calls the forward if one is set.
 */
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

#include "standalone/stop_signal.h"

namespace orvella {
namespace {

std::atomic<StopSignal*> signal_target{nullptr};

void on_signal(int) {
    StopSignal* stop = signal_target.load(std::memory_order_acquire);
    if (stop != nullptr) stop->request();
}

int descriptor(std::intptr_t native) {
    return static_cast<int>(native);
}

}  // namespace

const std::string_view STOP_KEYS = "Ctrl-C or SIGTERM";

StopSignal::StopSignal() : native_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (native_ < 0) throw std::runtime_error("could not create an eventfd");
}

StopSignal::~StopSignal() {
    StopSignal* self = this;
    // Clears the target only while it is still this object, so a StopSignal registered later keeps
    // its signals.
    signal_target.compare_exchange_strong(self, nullptr);
    close(descriptor(native_));
}

void StopSignal::request() noexcept {
    requested_.store(true, std::memory_order_release);
    const std::uint64_t one = 1;
    // A handler may interrupt code about to read errno, which write can change.
    const int saved_errno = errno;
    // The counter only ever grows, so the descriptor stays readable for every poller.
    [[maybe_unused]] const ssize_t written = write(descriptor(native_), &one, sizeof one);
    if (const Forward forward = forward_.load(std::memory_order_acquire); forward != nullptr) {
        forward(forward_context_.load(std::memory_order_relaxed));
    }
    errno = saved_errno;
}

void StopSignal::forward_to(Forward forward, void* context) noexcept {
    // The context goes first, so a request that loads the new forward also sees its context.
    forward_context_.store(context, std::memory_order_relaxed);
    forward_.store(forward, std::memory_order_release);
}

void StopSignal::wait() const {
    pollfd p{descriptor(native_), POLLIN, 0};
    while (!requested()) {
        // A signal ends poll with EINTR even under SA_RESTART; the loop then checks the flag
        // again.
        if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
    }
}

void stop_on_signals(StopSignal& stop) {
    // Set before the handlers, so the first signal already finds its target.
    signal_target.store(&stop, std::memory_order_release);
    struct sigaction action {};
    action.sa_handler = &on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace orvella
