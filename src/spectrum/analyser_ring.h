#pragma once
// The audio side's hand-off of output frames to the editor's spectrum display: a fixed ring of the
// last 8192 stereo frames and a count of frames pushed. One writer (audio thread), one reader
// (editor thread), no lock. The reader detects an overwrite during its copy by reading the count
// before and after (the reader side of a sequence lock); see analyse_spectrum.

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace orvella {

class AnalyserRing {
  public:
    static constexpr std::size_t SIZE = 8192;
    static constexpr std::uint64_t SLOT_MASK = SIZE - 1;

    AnalyserRing() = default;
    AnalyserRing(const AnalyserRing&) = delete;
    AnalyserRing& operator=(const AnalyserRing&) = delete;

    // Left in the low half, right in the high half, so a frame is one 64-bit word and never torn
    // between its channels.
    static std::uint64_t pack(float left, float right) {
        return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(left)) |
               (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(right)) << 32);
    }
    static float left_of(std::uint64_t frame) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(frame));
    }
    static float right_of(std::uint64_t frame) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(frame >> 32));
    }

    // Appends one output frame. [audio thread]
    // Only this thread writes the count, so a plain load and a release store replace a
    // read-modify-write; the slot is stored before the count that publishes it.
    void push(float left, float right) {
        const std::uint64_t c = write_count_.load(std::memory_order_relaxed);
        frames_[c & SLOT_MASK].store(pack(left, right), std::memory_order_relaxed);
        write_count_.store(c + 1, std::memory_order_release);
    }

    // Rewinds the count; the frames stay but are not read again until 4096 new ones arrive. [audio thread]
    void reset() { write_count_.store(0, std::memory_order_release); }

    // Frames pushed since creation or the last reset. [any thread]
    std::uint64_t write_count() const { return write_count_.load(std::memory_order_acquire); }

    // The count again after a copy: the fence keeps every slot read of the copy ahead of this load.
    // [reader thread]
    std::uint64_t write_count_after_copy() const {
        std::atomic_thread_fence(std::memory_order_acquire);
        return write_count_.load(std::memory_order_relaxed);
    }

    // Packed frame number `count` (its slot is count mod SIZE). [reader thread]
    std::uint64_t frame(std::uint64_t count) const {
        return frames_[count & SLOT_MASK].load(std::memory_order_relaxed);
    }

  private:
    std::array<std::atomic<std::uint64_t>, SIZE> frames_{};
    std::atomic<std::uint64_t> write_count_{0};
};

}  // namespace orvella
