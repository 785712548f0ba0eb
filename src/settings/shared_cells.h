#pragma once
// The two 32-bit float cells the audio side writes for the editor. One writer, any number of
// readers; relaxed loads and stores, nothing else is ordered with them.

#include <atomic>

namespace orvella {

class RelaxedFloatCell {
  public:
    explicit RelaxedFloatCell(float initial) : value_(initial) {}
    void store(float value) { value_.store(value, std::memory_order_relaxed); }
    float load() const { return value_.load(std::memory_order_relaxed); }

  private:
    std::atomic<float> value_;
};

// Largest absolute output sample of the latest block (0 for an empty block or after a reset).
class OutputPeak : public RelaxedFloatCell {
  public:
    OutputPeak() : RelaxedFloatCell(0.0f) {}
};

// The host's sample rate, stored by initialise.
class SampleRateCell : public RelaxedFloatCell {
  public:
    SampleRateCell() : RelaxedFloatCell(48000.0f) {}
};

}  // namespace orvella
