#pragma once
// A backend without a device: a thread that hands silent blocks to the callback at the pace a device
// would, at the requested sample rate and period size.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "standalone/backends/audio_backend.h"

namespace orvella {

class DummyBackend final : public AudioBackend {
  public:
    DummyBackend(std::uint32_t channels, double sample_rate, std::uint32_t period_size);
    ~DummyBackend() override;

    std::string_view name() const override { return "dummy"; }
    double sample_rate() const override { return sample_rate_; }
    std::uint32_t period_size() const override { return period_size_; }
    void start(AudioCallback& callback) override;
    void stop() override;
    std::optional<std::string> failure() const override { return std::nullopt; }

  private:
    void run(AudioCallback& callback);
    void sleep_until(std::int64_t deadline_ns) const;

    double sample_rate_;
    std::uint32_t period_size_;
    std::vector<std::vector<float>> buffers_;
    std::vector<float*> channels_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

}  // namespace orvella
