/*
 * Checks the contract of KTBlockingQueue between threads: objects come out in order, an empty
 * queue answers nothing once the timeout has passed, and stop() frees a taker without losing
 * objects. A stop is remembered until a taker finds the queue empty; that taker uses it up. The
 * threaded tests are written to hold whichever thread gets there first.
 */
#include "toolkit/KTBlockingQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Long enough never to pass in a healthy run; the tests never wait it out.
constexpr auto kDequeueWait = 30s;
// Short, for the cases that must wait until their deadline.
constexpr auto kShort = 20ms;

TEST(BlockingQueue, ObjectsComeOutInTheOrderQueued) {
    KTBlockingQueue<std::string> queue;
    queue.queueObject("first");
    queue.queueObject("second");
    queue.queueObject("third");

    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), "first");
    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), "second");
    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), "third");
    // A zero timeout turns the call into a plain check that does not wait.
    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), std::nullopt);
}

TEST(BlockingQueue, EmptyQueueAnswersNothingAtItsDeadline) {
    KTBlockingQueue<int> queue;
    // Taken before the call, so the measured span covers the whole wait and cannot come out
    // shorter than it.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(queue.dequeueObjectWithTimeout(kShort), std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShort);
}

TEST(BlockingQueue, ObjectQueuedByAnotherThreadWakesTheWaitingTaker) {
    // A move-only element type: this compiles only while the queue moves objects in and out
    // instead of copying them.
    KTBlockingQueue<std::unique_ptr<int>> queue;
    std::thread producer([&] { queue.queueObject(std::make_unique<int>(7)); });
    // The producer may queue before or during this wait; both orders must deliver the object.
    const std::optional<std::unique_ptr<int>> got = queue.dequeueObjectWithTimeout(kDequeueWait);
    producer.join();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(**got, 7);
}

TEST(BlockingQueue, StopFreesAWaitingTakerOnce) {
    KTBlockingQueue<int> queue;
    // Starts with a value, so that finding it empty later proves that the taker received an
    // answer.
    std::optional<int> got = 1;
    std::thread taker([&] { got = queue.dequeueObjectWithTimeout(kDequeueWait); });
    // This may run before the taker has begun to wait. The join below also makes it valid to read
    // `got` here.
    queue.stop();
    taker.join();

    EXPECT_EQ(got, std::nullopt);
    // The stop has been answered: the next taker waits until its deadline.
    EXPECT_EQ(queue.dequeueObjectWithTimeout(kShort), std::nullopt);
    // The used-up stop leaves the queue in working order for later objects.
    queue.queueObject(2);
    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), 2);
}

TEST(BlockingQueue, StopBeforeTheTakerArrivesAnswersItAtOnce) {
    KTBlockingQueue<int> queue;
    queue.stop();
    EXPECT_EQ(queue.dequeueObjectWithTimeout(kDequeueWait), std::nullopt);
}

TEST(BlockingQueue, StopDropsNothingThatIsQueued) {
    KTBlockingQueue<int> queue;
    queue.queueObject(1);
    queue.queueObject(2);
    queue.stop();

    // Objects go ahead of a pending stop, so both are handed out before it has any effect.
    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), 1);
    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), 2);
    // The stop lapsed with the last object.
    EXPECT_EQ(queue.dequeueObjectWithTimeout(kShort), std::nullopt);
}

TEST(BlockingQueue, ManyProducersOneConsumerLoseNothing) {
    KTBlockingQueue<int> queue;
    constexpr int kProducers = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (int n = 0; n < kEach; ++n) {
                // The value carries its producer and its place: p = 2, n = 7 gives 1007, and 1007
                // / 500 gives 2 back.
                queue.queueObject(p * kEach + n);
            }
        });
    }
    // Below every value sent, so that producer 0's first object, 0, passes the comparison.
    std::vector<int> lastOf(kProducers, -1);
    for (int taken = 0; taken < kProducers * kEach; ++taken) {
        const std::optional<int> value = queue.dequeueObjectWithTimeout(kDequeueWait);
        ASSERT_TRUE(value.has_value());
        const int producer = *value / kEach;
        // Strictly greater, so an object delivered twice fails here as well.
        EXPECT_GT(*value, lastOf[producer]);  // each producer's objects stay in order
        lastOf[producer] = *value;
    }
    for (auto& t : producers) {
        t.join();
    }
    // After exactly 2000 objects were taken, nothing may be left over.
    EXPECT_EQ(queue.dequeueObjectWithTimeout(0s), std::nullopt);
}

}  // namespace
