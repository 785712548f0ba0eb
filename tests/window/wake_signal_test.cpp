#include "window/wake_signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace orvella {
namespace {

using namespace std::chrono_literals;

// Whether the window loop's wait would return at once (the eventfd readable, the event signalled).
bool readable(const WakeSignal& signal) {
    return signal.wait_for(0ms);
}

TEST(WakeSignal, WakeWithoutCloseIsConsumedQuietly) {
    WakeSignal signal;
    EXPECT_FALSE(readable(signal));
    signal.wake();
    signal.wake();
    EXPECT_TRUE(readable(signal));
    EXPECT_FALSE(signal.consume());
    EXPECT_FALSE(readable(signal));
}

// Another thread asks for the close while the window's thread waits on the descriptor, as a
// signal handler or an audio-side stop would: the request is seen once, and only once.
TEST(WakeSignal, CloseFromAnotherThreadIsSeenExactlyOnce) {
    for (int round = 0; round < 50; ++round) {
        WakeSignal signal;
        std::thread other([&] {
            signal.wake();
            signal.request_close();
            signal.wake();
        });
        int closes = 0;
        while (closes == 0) {
            ASSERT_TRUE(signal.wait_for(2000ms)) << "the wake-up never came";
            closes += signal.consume() ? 1 : 0;
        }
        other.join();
        closes += signal.consume() ? 1 : 0;
        EXPECT_EQ(closes, 1);
    }
}

}  // namespace
}  // namespace orvella
