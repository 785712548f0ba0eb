#pragma once
// An audio callback for backend tests: halves channel 0 and negates half of channel 1, so that each output
// shows which input it came from, and records what it saw.

#include <atomic>
#include <cstdint>

#include "standalone/backends/audio_backend.h"

namespace orvella::test {

class GainCallback final : public AudioCallback {
  public:
    void stream_changed(double sample_rate, std::uint32_t max_frames) override {
        changed_rate.store(sample_rate);
        changed_max_frames.store(max_frames);
    }
    void process(float* const* channels, std::uint32_t channel_count, std::uint32_t frames) override {
        for (std::uint32_t c = 0; c < channel_count; ++c) {
            for (std::uint32_t i = 0; i < frames; ++i) {
                if (channels[c][i] != 0.0f) nonzero_input.store(true);
                channels[c][i] *= c == 0 ? 0.5f : -0.5f;
            }
        }
        last_channel_count.store(channel_count);
        last_block.store(frames);
        blocks.fetch_add(1);
        total_frames.fetch_add(frames);
    }

    std::atomic<double> changed_rate{0.0};
    std::atomic<std::uint32_t> changed_max_frames{0};
    std::atomic<bool> nonzero_input{false};
    std::atomic<std::uint32_t> last_channel_count{0};
    std::atomic<std::uint32_t> last_block{0};
    std::atomic<std::uint64_t> blocks{0};
    std::atomic<std::uint64_t> total_frames{0};
};

}  // namespace orvella::test
