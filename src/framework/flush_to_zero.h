#pragma once
// Switches the processor's flush-to-zero mode on for the guard's lifetime and restores the previous
// mode afterwards. Only flush-to-zero: denormal inputs are not treated as zero, so a bypassed signal
// passes bit for bit, while denormal results inside the filters become zero.

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace orvella {

class FlushToZeroGuard {
  public:
#if defined(__SSE__) || defined(__x86_64__)
    FlushToZeroGuard() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | FTZ_BIT);
    }
    ~FlushToZeroGuard() {
        _mm_setcsr(saved_);
    }
#else
    FlushToZeroGuard() = default;
#endif
    FlushToZeroGuard(const FlushToZeroGuard&) = delete;
    FlushToZeroGuard& operator=(const FlushToZeroGuard&) = delete;

  private:
#if defined(__SSE__) || defined(__x86_64__)
    static constexpr unsigned FTZ_BIT = 1u << 15;
    unsigned saved_;
#endif
};

}  // namespace orvella
