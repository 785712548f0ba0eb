#pragma once
// Input that a capture device has delivered and the output has not yet taken: a ring of whole frames,
// interleaved, of a fixed size set before the stream starts. One thread alone fills and drains it (the
// audio thread of a backend whose input and output devices each run on their own clock), so it holds no
// atomics. When it is full the oldest frames give way: the two clocks drift apart, and the output should
// play the newest input.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvella {

class CaptureFifo {
  public:
    // Holds nothing and takes nothing: every frame taken from it is silence.
    CaptureFifo() = default;
    // Room for `capacity` frames of `channels` channels; allocates. [main thread]
    CaptureFifo(std::size_t capacity, std::uint32_t channels)
        : samples_(capacity * channels), capacity_(capacity), channels_(channels) {}

    std::size_t frames() const { return frames_; }

    // Appends `count` frames of a device's interleaved samples, taking its first channels (its last one
    // repeated where the device has fewer); a null `device` appends silence. [audio thread]
    void push(const float* device, std::uint32_t device_channels, std::uint32_t count) {
        if (capacity_ == 0) return;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (frames_ == capacity_) drop_oldest();
            float* frame = &samples_[((start_ + frames_) % capacity_) * channels_];
            for (std::uint32_t c = 0; c < channels_; ++c) {
                frame[c] = device == nullptr ? 0.0f
                                             : device[static_cast<std::size_t>(i) * device_channels +
                                                      std::min(c, device_channels - 1)];
            }
            ++frames_;
        }
    }

    // Moves the oldest `count` frames into `channel_count` planar channels of at least `count` samples,
    // silence once the frames held run out and in channels beyond the FIFO's. [audio thread]
    void pop(float* const* channels, std::uint32_t channel_count, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const bool held = frames_ > 0;
            for (std::uint32_t c = 0; c < channel_count; ++c)
                channels[c][i] = held && c < channels_ ? samples_[start_ * channels_ + c] : 0.0f;
            if (held) drop_oldest();
        }
    }

  private:
    void drop_oldest() {
        start_ = (start_ + 1) % capacity_;
        --frames_;
    }

    std::vector<float> samples_;
    std::size_t capacity_ = 0;
    std::uint32_t channels_ = 0;
    std::size_t start_ = 0;
    std::size_t frames_ = 0;
};

}  // namespace orvella
