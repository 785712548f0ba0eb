#pragma once
// Hands the latest value of a plain record from one producer thread to one consumer thread.
// Neither side allocates, locks or waits: three slots, of which the producer owns one, the consumer
// one, and the third lies between them, marked when it holds a value the consumer has not taken.
// Each side swaps its own slot with the middle one in a single atomic exchange, so no slot is ever
// touched by both threads at once.
//
// A value not yet taken is not lost to the next one: the producer takes it back and builds the new
// value on it (a second saved state naming fewer parameters than the first still sets the first's).

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace orvella {

template <typename T>
class LatestMailbox {
    static_assert(std::is_trivially_copyable_v<T>, "values are copied across threads by value");

  public:
    // [producer thread] `fill(slot, waiting)` writes the value into `slot`. With `waiting` true, the
    // slot still holds the value published before, which the consumer never took: build on it. With
    // `waiting` false, the slot holds something stale that `fill` must overwrite.
    template <typename Fill>
    void publish(Fill&& fill) {
        // Take back whatever lies in the middle, leaving our own (stale) slot there unmarked.
        const std::uint32_t taken = middle_.exchange(back_, std::memory_order_acq_rel);
        const std::uint32_t mine = taken & INDEX;
        fill(slots_[mine], (taken & FRESH) != 0);
        // The consumer may have swapped the unmarked slot away meanwhile; what comes back is ours.
        back_ = middle_.exchange(mine | FRESH, std::memory_order_acq_rel) & INDEX;
    }

    // [consumer thread] The value published since the last take, or null. It stays valid, and
    // unchanged, until the next call.
    const T* take() {
        if ((middle_.load(std::memory_order_relaxed) & FRESH) == 0) return nullptr;
        const std::uint32_t taken = middle_.exchange(front_, std::memory_order_acq_rel);
        front_ = taken & INDEX;
        // The producer may have taken the value back between the two looks: then there is none.
        return (taken & FRESH) != 0 ? &slots_[front_] : nullptr;
    }

    // [either thread] Whether a value waits untaken. Only a hint: the other side may change it.
    bool waiting() const { return (middle_.load(std::memory_order_acquire) & FRESH) != 0; }

  private:
    static constexpr std::uint32_t INDEX = 3;
    static constexpr std::uint32_t FRESH = 4;

    std::array<T, 3> slots_{};
    alignas(64) std::atomic<std::uint32_t> middle_{1};
    alignas(64) std::uint32_t back_ = 0;   // the producer's slot
    alignas(64) std::uint32_t front_ = 2;  // the consumer's slot
};

}  // namespace orvella
