/*
 * Checks the path that carries parameter gestures from the editor's thread to the audio side.
 * SpscQueue is a bounded queue that refuses a push when full, and QueuedGuiContext sits in front
 * of it, turning begin, value and end calls into events. When the queue has no room the context
 * holds gestures back, and retry_pending sends them once the consumer has made space. The last
 * test runs producer and consumer on separate threads.
 */
#include "framework/gesture_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orvella {
namespace {

std::vector<GestureEvent> drain(GestureQueue& queue) {
    std::vector<GestureEvent> events;
    while (auto e = queue.try_pop()) events.push_back(*e);
    return events;
}

TEST(SpscQueue, FifoUntilFullThenRefuses) {
    // All four slots are usable; no slot is sacrificed to tell full from empty.
    SpscQueue<int, 4> q;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(q.try_push(i));
    EXPECT_FALSE(q.try_push(99));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.try_pop(), i);
    EXPECT_FALSE(q.try_pop().has_value());
    // Indices wrap around the slots.
    for (int round = 0; round < 10; ++round) {
        // With the four earlier pushes this makes fourteen through four slots, so the indices pass
        // the end several times.
        EXPECT_TRUE(q.try_push(round));
        EXPECT_EQ(q.try_pop(), round);
    }
}

TEST(QueuedGuiContext, PassesGesturesThroughInOrder) {
    GestureQueue queue;
    // Thirteen parameters make 0 to 12 the valid indices, which is why 99 below is dropped.
    QueuedGuiContext<13> gui(queue);
    gui.begin_set_parameter(2);
    gui.set_parameter_normalised(2, 0.25f);
    gui.end_set_parameter(2);
    gui.set_parameter_normalised(99, 0.5f);  // no such parameter: dropped
    const auto events = drain(queue);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, GestureKind::Begin);
    EXPECT_EQ(events[1].kind, GestureKind::Value);
    EXPECT_EQ(events[1].normalised, 0.25f);
    EXPECT_EQ(events[2].kind, GestureKind::End);
    for (const auto& e : events) EXPECT_EQ(e.param_index, 2u);
}

TEST(QueuedGuiContext, FullQueueKeepsGesturesPairedAndTheLatestValue) {
    GestureQueue queue;
    QueuedGuiContext<13> gui(queue);
    // Filling the queue directly, with parameter 0, leaves no room for even the Begin of the
    // gesture that follows.
    for (std::size_t i = 0; i < GestureQueue::capacity; ++i)
        ASSERT_TRUE(queue.try_push({0, GestureKind::Value, 0.0f}));
    // A whole gesture while the audio side is stalled.
    gui.begin_set_parameter(1);
    for (int step = 1; step <= 50; ++step) gui.set_parameter_normalised(1, static_cast<float>(step) / 100.0f);
    gui.end_set_parameter(1);
    // Nothing has been drained yet, so the retry cannot deliver and reports false.
    EXPECT_FALSE(gui.retry_pending());

    // The audio side catches up: what was held back arrives as begin, latest value, end.
    ASSERT_EQ(drain(queue).size(), GestureQueue::capacity);
    EXPECT_TRUE(gui.retry_pending());
    const auto events = drain(queue);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, GestureKind::Begin);
    EXPECT_EQ(events[1].kind, GestureKind::Value);
    // The last of the fifty steps is 50 / 100; the 49 earlier values were replaced while waiting.
    EXPECT_EQ(events[1].normalised, 0.5f);
    EXPECT_EQ(events[2].kind, GestureKind::End);
}

// One editor thread sends gestures while an audio thread drains; every value arrives once, in order.
TEST(GestureQueueStress, ProducerAndConsumerOnTwoThreads) {
    GestureQueue queue;
    constexpr int VALUES = 200000;
    std::atomic<bool> done{false};
    std::vector<float> received;
    received.reserve(VALUES);
    std::thread consumer([&] {
        while (true) {
            // The flag is read before draining. If it is already set, all pushes came earlier and
            // this drain sees them; reading it afterwards could miss values pushed in between.
            const bool finished = done.load(std::memory_order_acquire);
            while (auto e = queue.try_pop()) received.push_back(e->normalised);
            if (finished) break;
        }
    });
    for (int i = 0; i < VALUES; ++i) {
        // Floats represent integers exactly up to 2^24, so 200000 distinct values stay distinct.
        const GestureEvent e{3, GestureKind::Value, static_cast<float>(i)};
        while (!queue.try_push(e)) std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    consumer.join();
    // Only the consumer touches the vector until join, which makes this read race-free.
    ASSERT_EQ(received.size(), static_cast<std::size_t>(VALUES));
    for (int i = 0; i < VALUES; ++i) ASSERT_EQ(received[i], static_cast<float>(i));
}

}  // namespace
}  // namespace orvella
