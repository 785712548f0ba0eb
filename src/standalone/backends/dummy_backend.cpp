#include "standalone/backends/dummy_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace orvella {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t monotonic_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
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
        std::this_thread::sleep_until(
            Clock::time_point(std::chrono::nanoseconds(std::min(deadline, now + SLICE_NS))));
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
