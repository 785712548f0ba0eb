#include "window/wake_signal.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <thread>

namespace orvella {
namespace {

bool readable(const WakeSignal& signal) {
    pollfd p{signal.fd(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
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
            pollfd p{signal.fd(), POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 2000), 1) << "the wake-up never came";
            closes += signal.consume() ? 1 : 0;
        }
        other.join();
        closes += signal.consume() ? 1 : 0;
        EXPECT_EQ(closes, 1);
    }
}

}  // namespace
}  // namespace orvella
