#include "platform/runloop/HeadlessMainQueue.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/ScopedMainQueue.h"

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

namespace {

using namespace std::chrono_literals;
using platform::HeadlessMainQueue;
using platform::MainQueue;
using ::testing::ElementsAre;

// Generous: the tests wait on conditions and only fail if a bound this far is hit.
constexpr auto kPatience = 10s;

TEST(HeadlessMainQueueTest, RunsPostedJobsInOrderAndTheJobsTheyPost) {
    HeadlessMainQueue queue;
    std::vector<int> order;
    queue.post([&] {
        order.push_back(1);
        queue.post([&] { order.push_back(3); });
    });
    queue.post([&] { order.push_back(2); });

    EXPECT_EQ(queue.drain(), 3u);
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
    EXPECT_EQ(queue.drain(), 0u);
}

// The delays are far apart, so only a stall of a tenth of a second between two
// posts could change which falls due first.
TEST(HeadlessMainQueueTest, DelayedJobsRunByDueTimeAndNotBefore) {
    HeadlessMainQueue queue;
    std::vector<int> order;
    auto start = HeadlessMainQueue::Clock::now();
    HeadlessMainQueue::Clock::time_point ranAt;
    queue.postAfter(300ms, [&] {
        order.push_back(300);
        ranAt = HeadlessMainQueue::Clock::now();
    });
    queue.postAfter(100ms, [&] { order.push_back(100); });
    auto later = queue.postAfter(1h, [&] { order.push_back(3600); });
    queue.post([&] { order.push_back(0); });

    ASSERT_TRUE(queue.runUntil([&] { return order.size() == 3; }, kPatience));
    EXPECT_THAT(order, ElementsAre(0, 100, 300));
    EXPECT_GE(ranAt - start, 300ms);
    EXPECT_EQ(queue.drain(), 0u) << "a job that is not due does not run";
    EXPECT_TRUE(queue.cancel(later));
}

TEST(HeadlessMainQueueTest, CancelStopsAPendingJobOnlyOnce) {
    HeadlessMainQueue queue;
    bool cancelledRan = false;
    bool keptRan = false;
    auto cancelled = queue.postAfter(5ms, [&] { cancelledRan = true; });
    auto kept = queue.postAfter(5ms, [&] { keptRan = true; });
    ASSERT_NE(cancelled, 0u);
    ASSERT_NE(cancelled, kept);

    EXPECT_TRUE(queue.cancel(cancelled));
    EXPECT_FALSE(queue.cancel(cancelled));
    ASSERT_TRUE(queue.runUntil([&] { return keptRan; }, kPatience));
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(queue.cancel(kept)) << "a job that has run is no longer pending";
    EXPECT_FALSE(queue.cancel(0));
}

TEST(HeadlessMainQueueTest, CancelledJobReleasesWhatItHolds) {
    HeadlessMainQueue queue;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    auto id = queue.postAfter(1h, [held = std::move(held)] {});
    EXPECT_FALSE(watch.expired());
    queue.cancel(id);
    EXPECT_TRUE(watch.expired());
}

TEST(HeadlessMainQueueTest, EmptyJobsAreIgnored) {
    HeadlessMainQueue queue;
    queue.post(nullptr);
    EXPECT_EQ(queue.postAfter(1ms, nullptr), 0u);
    EXPECT_EQ(queue.drain(), 0u);
}

TEST(HeadlessMainQueueTest, JobsFromOtherThreadsKeepEachThreadsOrderAndRunOnTheMainThread) {
    HeadlessMainQueue queue;
    constexpr int kThreads = 4;
    constexpr int kJobs = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    int ran = 0;

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            EXPECT_FALSE(queue.isMainThread());
            for (int i = 0; i < kJobs; ++i) {
                queue.post([&, t, i] {
                    if (!queue.isMainThread()) {
                        ++offMain;
                    }
                    seen[t].push_back(i);
                    ++ran;
                });
            }
        });
    }
    ASSERT_TRUE(queue.runUntil([&] { return ran == kThreads * kJobs; }, kPatience));
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(offMain.load(), 0);
    for (const auto& jobs : seen) {
        ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kJobs));
        EXPECT_TRUE(std::is_sorted(jobs.begin(), jobs.end()));
    }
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
        queue->runUntil([&] { return done.load(); }, kPatience);
    });
    runner.join();
    EXPECT_TRUE(runnerWasMain.load());
    EXPECT_FALSE(queue->isMainThread());
}

TEST(HeadlessMainQueueTest, StopFromAnotherThreadEndsRun) {
    HeadlessMainQueue queue;
    std::atomic<bool> started{false};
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
    std::thread setter([&] { flag = true; });
    EXPECT_TRUE(queue.runUntil([&] { return flag.load(); }, kPatience));
    setter.join();
}

TEST(HeadlessMainQueueTest, AJobMayRunANestedLoop) {
    HeadlessMainQueue queue;
    std::vector<int> order;
    queue.post([&] {
        queue.post([&] { order.push_back(2); });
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
    release = true;
    runner.join();
}

TEST(MainQueueTest, ScopedMainQueueInstallsAndRestores) {
    std::shared_ptr<MainQueue> before;
    try {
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
