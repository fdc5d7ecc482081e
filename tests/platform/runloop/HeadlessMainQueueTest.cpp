/*
 * Runs the headless main queue through the shared contract, then through cases of its own:
 * draining, stopping, nested loops and the question of which thread is the main one. Further tests
 * cover the process-wide main queue, how it is installed, restored and read while being replaced.
 * Where threads meet, atomic flags fix the order of events, so the outcome does not hang on
 * timing.
 */
#include "platform/runloop/HeadlessMainQueue.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/platform/runloop/MainQueueContract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ombrel::testing {

// Runs the cases every main queue passes against the headless one.
struct HeadlessDriver {
    // A plain member, so the queue is made on the thread that builds the driver and counts that
    // thread as its main thread.
    platform::HeadlessMainQueue headless;

    platform::MainQueue& queue() { return headless; }
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
        return headless.runUntil(done, patience);
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Headless, MainQueueContract, HeadlessDriver);

}  // namespace ombrel::testing

namespace {

using namespace std::chrono_literals;
using platform::HeadlessMainQueue;
using platform::MainQueue;
using ::testing::ElementsAre;

// Generous: the tests wait on conditions and only fail if a bound this far is hit.
constexpr auto kPatience = 10s;

TEST(HeadlessMainQueueTest, DrainRunsTheJobsDueAndThoseTheyPostAndCountsThem) {
    HeadlessMainQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        // Posted while job 2 is already waiting, so it goes behind it and the order is 1, 2, 3.
        // The same drain still runs it, which makes the count 3; the job due in an hour is neither
        // run nor counted.
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });
    queue.postAfter(1h, [&] { order.push_back(4); });

    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(HeadlessMainQueueTest, TheThreadThatRunsTheQueueIsTheMainThread) {
    auto queue = std::make_shared<HeadlessMainQueue>();
    EXPECT_TRUE(queue->isMainThread()) << "before any loop, the thread that made it";

    std::atomic<bool> runnerWasMain{false};
    std::atomic<bool> done{false};
    std::thread runner([&] {
        queue->post([&] {
            runnerWasMain = queue->isMainThread();
            done = true;
        });
        // Running the loop here makes this thread the main thread. It stays so after the loop has
        // ended, which is why the creating thread gets false at the end of the test.
        queue->runUntil([&] { return done.load(); }, kPatience);
    });
    runner.join();
    EXPECT_TRUE(runnerWasMain.load());
    EXPECT_FALSE(queue->isMainThread());
}

TEST(HeadlessMainQueueTest, StopFromAnotherThreadEndsRun) {
    HeadlessMainQueue queue;
    std::atomic<bool> started{false};
    // Only the loop can run this job, so the stopper, which waits for the flag, calls stop() when
    // run() is already under way.
    queue.post([&] { started = true; });
    std::thread stopper([&] {
        while (!started.load()) {
            std::this_thread::yield();
        }
        queue.stop();
    });
    queue.run();
    stopper.join();
    EXPECT_TRUE(started.load());
}

TEST(HeadlessMainQueueTest, StopBeforeRunEndsTheNextLoopAtOnce) {
    HeadlessMainQueue queue;
    // A stop with no loop running is remembered for the next one. It is used up there: the drain
    // after run() still runs its job.
    queue.stop();
    queue.run();  // must return
    bool ran = false;
    queue.post([&] { ran = true; });
    EXPECT_EQ(queue.drain(), 1u);
    EXPECT_TRUE(ran);
}

TEST(HeadlessMainQueueTest, RunUntilAnswersFalseAtTheDeadline) {
    HeadlessMainQueue queue;
    EXPECT_FALSE(queue.runUntil([] { return false; }, 20ms));
}

TEST(HeadlessMainQueueTest, RunUntilSeesAPredicateMadeTrueByAnotherThread) {
    HeadlessMainQueue queue;
    std::atomic<bool> flag{false};
    // Sets the flag without posting a job, so runUntil has to look at the predicate again even
    // when nothing arrives in the queue.
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(queue.runUntil([&] { return flag.load(); }, kPatience));
    setter.join();
}

TEST(HeadlessMainQueueTest, AJobMayRunANestedLoop) {
    HeadlessMainQueue queue;
    std::vector<int> order;
    queue.post([&] {
        queue.post([&] { order.push_back(2); });
        // The nested loop runs the job that pushes 2 and ends as the size reaches 2; only then
        // does the outer job push 3. Without nesting, this would wait for a job stuck behind
        // itself.
        queue.runUntil([&] { return order.size() == 2; }, kPatience);
        order.push_back(3);
    });
    order.push_back(1);
    queue.drain();
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST(HeadlessMainQueueTest, RunningFromTwoThreadsAtOnceIsAProgrammingError) {
    HeadlessMainQueue queue;
    std::atomic<bool> inJob{false};
    std::atomic<bool> release{false};
    // Keeps the runner inside drain() until released. The test waits for inJob first, so its own
    // drain() surely meets a queue that is in use.
    queue.post([&] {
        inJob = true;
        while (!release.load()) {
            std::this_thread::yield();
        }
    });
    std::thread runner([&] { queue.drain(); });
    while (!inJob.load()) {
        std::this_thread::yield();
    }
    EXPECT_THROW(queue.drain(), std::logic_error);
    // Must follow the check, or the runner could leave drain() before the second call is made;
    // without it the join would never return.
    release = true;
    runner.join();
}

TEST(MainQueueTest, ScopedMainQueueInstallsAndRestores) {
    std::shared_ptr<MainQueue> before;
    try {
        // Throws when no main queue is installed. The pointer then stays null, and the end of the
        // test expects the same throw again.
        before = MainQueue::main();
    } catch (const std::logic_error&) {
    }
    {
        platform::ScopedMainQueue scoped;
        EXPECT_EQ(MainQueue::main().get(), &scoped.queue());
        bool ran = false;
        MainQueue::main()->post([&] { ran = true; });
        scoped.queue().drain();
        EXPECT_TRUE(ran);
    }
    if (before) {
        EXPECT_EQ(MainQueue::main(), before);
    } else {
        EXPECT_THROW(MainQueue::main(), std::logic_error);
    }
}

TEST(MainQueueTest, MainIsSafeToReadWhileAnotherThreadInstallsIt) {
    // Installed before the reader starts, because main() throws without a queue and an exception
    // leaving the thread would end the process.
    platform::ScopedMainQueue scoped;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop.load()) {
            EXPECT_NE(MainQueue::main(), nullptr);
        }
    });
    for (int i = 0; i < 200; ++i) {
        MainQueue::setMain(std::make_shared<HeadlessMainQueue>());
    }
    stop = true;
    reader.join();
}

}  // namespace
