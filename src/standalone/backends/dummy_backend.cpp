#include "standalone/backends/dummy_backend.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace orvella {
namespace {

constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;

std::int64_t to_ns(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * NS_PER_SECOND + t.tv_nsec;
}

timespec from_ns(std::int64_t ns) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(ns / NS_PER_SECOND);
    t.tv_nsec = static_cast<long>(ns % NS_PER_SECOND);
    return t;
}

std::int64_t monotonic_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return to_ns(now);
}

}  // namespace

DummyBackend::DummyBackend(std::uint32_t channels, double sample_rate, std::uint32_t period_size)
    : sample_rate_(sample_rate),
      period_size_(period_size),
      buffers_(channels, std::vector<float>(period_size)) {
    for (auto& buffer : buffers_) channels_.push_back(buffer.data());
}

DummyBackend::~DummyBackend() {
    stop();
}

void DummyBackend::start(AudioCallback& callback) {
    if (running_.exchange(true)) return;
    thread_ = std::thread([this, &callback] { run(callback); });
}

void DummyBackend::stop() {
    running_.store(false, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
}

void DummyBackend::sleep_until(std::int64_t deadline) const {
    // In slices, so that a stop is noticed quickly even with very long periods.
    constexpr std::int64_t SLICE_NS = 50'000'000;
    while (running_.load(std::memory_order_acquire)) {
        const std::int64_t now = monotonic_now();
        if (now >= deadline) return;
        const timespec wake = from_ns(std::min(deadline, now + SLICE_NS));
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    }
}

void DummyBackend::run(AudioCallback& callback) {
    // Periods are paced by absolute deadlines so that sleeping late never adds up to drift; after a long
    // stall (a debugger, a suspended machine) the schedule restarts instead of racing to catch up.
    const auto period_ns = static_cast<std::int64_t>(static_cast<double>(period_size_) / sample_rate_ * 1e9);
    std::int64_t deadline = monotonic_now();
    const auto count = static_cast<std::uint32_t>(channels_.size());
    while (running_.load(std::memory_order_acquire)) {
        for (auto& buffer : buffers_) std::fill(buffer.begin(), buffer.end(), 0.0f);
        callback.process(channels_.data(), count, period_size_);
        deadline += std::max<std::int64_t>(period_ns, 1);
        const std::int64_t now = monotonic_now();
        if (now - deadline > 8 * period_ns) deadline = now;
        sleep_until(deadline);
    }
}

}  // namespace orvella
