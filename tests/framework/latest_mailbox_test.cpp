// The latest-value hand-off: values arrive whole, newest last, and a value the consumer never took
// comes back to the producer to build on. Run under ThreadSanitizer, the stress case shows the
// hand-off is race-free.
#include "framework/latest_mailbox.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

namespace orvella {
namespace {

// Every word carries the same number, so a torn copy shows.
struct Record {
    std::array<std::uint64_t, 24> words{};
    std::uint64_t built_on = 0;  // the untaken number this one was built on, 0 for none
};

void write(Record& r, std::uint64_t number, std::uint64_t built_on) {
    r.words.fill(number);
    r.built_on = built_on;
}

TEST(LatestMailbox, TakesTheNewestOnceAndHandsBackWhatWasNotTaken) {
    LatestMailbox<Record> box;
    EXPECT_EQ(box.take(), nullptr);
    box.publish([](Record& r, bool waiting) {
        EXPECT_FALSE(waiting);
        write(r, 1, 0);
    });
    EXPECT_TRUE(box.waiting());
    box.publish([](Record& r, bool waiting) {
        ASSERT_TRUE(waiting);
        EXPECT_EQ(r.words[0], 1u) << "the untaken value comes back";
        write(r, 2, r.words[0]);
    });
    const Record* got = box.take();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->words[0], 2u);
    EXPECT_EQ(got->built_on, 1u);
    EXPECT_EQ(box.take(), nullptr) << "taken once";
    EXPECT_FALSE(box.waiting());
    box.publish([](Record& r, bool waiting) {
        EXPECT_FALSE(waiting) << "the last value was taken";
        write(r, 3, 0);
    });
    got = box.take();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->words[0], 3u);
}

TEST(LatestMailbox, ConcurrentPublishAndTakeNeverTearNorGoBack) {
    LatestMailbox<Record> box;
    constexpr std::uint64_t LAST = 200000;
    std::atomic<bool> producing{true};
    std::uint64_t torn = 0, backwards = 0, wrong_base = 0, taken = 0;
    std::thread consumer([&] {
        std::uint64_t newest = 0;
        while (true) {
            const bool finished = !producing.load(std::memory_order_acquire);
            if (const Record* r = box.take()) {
                ++taken;
                for (const std::uint64_t w : r->words) torn += w != r->words[0];
                backwards += r->words[0] <= newest;
                newest = r->words[0];
            } else if (finished) {
                break;
            }
        }
        EXPECT_EQ(newest, LAST);
    });
    std::uint64_t untaken_seen = 0;
    for (std::uint64_t n = 1; n <= LAST; ++n) {
        box.publish([&](Record& r, bool waiting) {
            if (waiting) {
                ++untaken_seen;
                // What comes back is exactly the previous value, whole.
                for (const std::uint64_t w : r.words) wrong_base += w != n - 1;
            }
            write(r, n, waiting ? n - 1 : 0);
        });
    }
    producing.store(false, std::memory_order_release);
    consumer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(backwards, 0u);
    EXPECT_EQ(wrong_base, 0u);
    EXPECT_GT(taken, 0u);
    EXPECT_EQ(taken + untaken_seen, LAST) << "every value is either taken or built on";
}

}  // namespace
}  // namespace orvella
