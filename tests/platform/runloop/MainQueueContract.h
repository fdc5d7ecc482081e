/*
 * States the behaviour that every main queue must show, as gtest cases that are templates over a
 * driver. A case posts jobs from the test thread, then lets the driver run the queue until a
 * condition holds or ten seconds have passed. Many jobs refer to local variables of their case, so
 * they have to run or be cancelled before the case returns. Because the fixture base depends on
 * the driver type, the cases reach its members through this->.
 */
#pragma once

// The cases that every platform::MainQueue passes, written once. A test program runs
// them against its implementation through a driver:
//
//   struct Driver {
//       platform::MainQueue& queue();
//       // Runs the queue on this thread, the main thread, until `done` holds; false
//       // when `patience` ran out first.
//       bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience);
//   };
//   namespace ombrel::testing {
//   INSTANTIATE_TYPED_TEST_SUITE_P(Headless, MainQueueContract, Driver);
//   }

#include "platform/runloop/MainQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ombrel::testing {

template <typename Driver>
class MainQueueContract : public ::testing::Test {
  protected:
    // Generous: the cases wait on conditions and only fail if a bound this far is hit.
    static constexpr std::chrono::milliseconds kPatience{10000};

    platform::MainQueue& queue() { return driver_.queue(); }
    bool runUntil(const std::function<bool()>& done) { return driver_.runUntil(done, kPatience); }
    // Runs the queue for the whole time, as the predicate never holds, and so returns false. Cases
    // use it to give an unwanted job the chance to run before they check that it did not.
    bool runFor(std::chrono::milliseconds time) {
        return driver_.runUntil([] { return false; }, time);
    }

  private:
    Driver driver_;
};

TYPED_TEST_SUITE_P(MainQueueContract);

TYPED_TEST_P(MainQueueContract, RunsPostedJobsInOrderAndTheJobsTheyPostAfterThem) {
    std::vector<int> order;
    this->queue().post([&] {
        order.push_back(1);
        // Job 2 is already in the queue when job 1 runs, so this one lands behind it.
        this->queue().post([&] { order.push_back(3); });
    });
    this->queue().post([&] { order.push_back(2); });

    ASSERT_TRUE(this->runUntil([&] { return order.size() == 3; }));
    EXPECT_THAT(order, ::testing::ElementsAre(1, 2, 3));
}

// The delays are far apart, so only a stall of a tenth of a second between two posts
// could change which falls due first.
TYPED_TEST_P(MainQueueContract, DelayedJobsRunByDueTimeAndNotBefore) {
    using Clock = std::chrono::steady_clock;
    using namespace std::chrono_literals;
    std::vector<int> order;
    auto start = Clock::now();
    Clock::time_point ranAt;
    // Submitted as 300 ms, 100 ms, 1 h and at once, but expected as 0, 100, 300: the due time
    // decides, not the order of the calls.
    this->queue().postAfter(300ms, [&] {
        order.push_back(300);
        ranAt = Clock::now();
    });
    this->queue().postAfter(100ms, [&] { order.push_back(100); });
    auto later = this->queue().postAfter(1h, [&] { order.push_back(3600); });
    this->queue().post([&] { order.push_back(0); });

    ASSERT_TRUE(this->runUntil([&] { return order.size() == 3; }));
    EXPECT_THAT(order, ::testing::ElementsAre(0, 100, 300));
    // The start was read before the job was submitted, so a job that keeps its full delay cannot
    // fall below 300 ms here.
    EXPECT_GE(ranAt - start, 300ms);
    this->runFor(20ms);
    EXPECT_EQ(order.size(), 3u) << "a job that is not due does not run";
    // True shows that the job was still waiting. It also removes a job that refers to the local
    // order vector.
    EXPECT_TRUE(this->queue().cancel(later));
}

TYPED_TEST_P(MainQueueContract, CancelStopsAPendingJobOnlyOnce) {
    using namespace std::chrono_literals;
    bool cancelledRan = false;
    bool keptRan = false;
    auto cancelled = this->queue().postAfter(5ms, [&] { cancelledRan = true; });
    // Has the same delay as the cancelled job, so once this one has run, the other would have been
    // due as well.
    auto kept = this->queue().postAfter(5ms, [&] { keptRan = true; });
    // 0 is the id that stands for no job, so a real job must never get it; cancel(0) below is
    // false for the same reason.
    ASSERT_NE(cancelled, 0u);
    ASSERT_NE(cancelled, kept);

    EXPECT_TRUE(this->queue().cancel(cancelled));
    EXPECT_FALSE(this->queue().cancel(cancelled));
    ASSERT_TRUE(this->runUntil([&] { return keptRan; }));
    this->runFor(20ms);
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(this->queue().cancel(kept)) << "a job that has run is no longer pending";
    EXPECT_FALSE(this->queue().cancel(0));
}

TYPED_TEST_P(MainQueueContract, AJobThatHasStartedCannotBeCancelled) {
    using namespace std::chrono_literals;
    platform::MainQueue::DelayedJobId self = 0;
    bool ran = false;
    // Starts as true, so the check at the end passes only if the job itself stored false.
    bool cancelledWhileRunning = true;
    self = this->queue().postAfter(1ms, [&] {
        // Reads the id by reference, since it is known only after postAfter returns. That is in
        // time, because the queue runs its jobs no earlier than runUntil below.
        cancelledWhileRunning = this->queue().cancel(self);
        ran = true;
    });
    ASSERT_TRUE(this->runUntil([&] { return ran; }));
    EXPECT_FALSE(cancelledWhileRunning);
}

TYPED_TEST_P(MainQueueContract, CancelledJobReleasesWhatItHolds) {
    using namespace std::chrono_literals;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    // The move makes the job the sole owner of the value. The pointer can expire only if cancel()
    // destroys the job at once, rather than marking it and keeping it until its hour is up.
    auto id = this->queue().postAfter(1h, [held = std::move(held)] {});
    EXPECT_FALSE(watch.expired());
    this->queue().cancel(id);
    EXPECT_TRUE(watch.expired());
}

TYPED_TEST_P(MainQueueContract, EmptyJobsAreIgnored) {
    using namespace std::chrono_literals;
    this->queue().post(nullptr);
    // An empty job gets id 0, as nothing was queued that could be cancelled.
    EXPECT_EQ(this->queue().postAfter(1ms, nullptr), 0u);
    bool ran = false;
    this->queue().post([&] { ran = true; });
    EXPECT_TRUE(this->runUntil([&] { return ran; }));
}

TYPED_TEST_P(MainQueueContract, JobsFromOtherThreadsKeepEachThreadsOrderAndRunOnTheMainThread) {
    constexpr int kThreads = 4;
    constexpr int kJobs = 200;
    // One list for each poster. The lists and the counter need no lock, as the jobs that change
    // them all run on the main thread.
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> offMain{0};
    std::atomic<int> postersOnMain{0};
    int ran = 0;
    platform::MainQueue& queue = this->queue();

    EXPECT_TRUE(queue.isMainThread());
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            if (queue.isMainThread()) {
                ++postersOnMain;
            }
            for (int i = 0; i < kJobs; ++i) {
                // t and i are copied, because the job may run after the loop has moved on or the
                // poster has ended.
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
    ASSERT_TRUE(this->runUntil([&] { return ran == kThreads * kJobs; }));
    // The last job can run before its poster has returned from post(), so the threads are joined
    // even though all 4 * 200 = 800 jobs are done.
    for (auto& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(postersOnMain.load(), 0);
    EXPECT_EQ(offMain.load(), 0);
    for (const auto& jobs : seen) {
        ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kJobs));
        // Each list has 200 entries and gets each number once, so sorted means 0 to 199 in the
        // order of posting.
        EXPECT_TRUE(std::is_sorted(jobs.begin(), jobs.end()));
    }
}

TYPED_TEST_P(MainQueueContract, DelaysAndCancelsWorkFromOtherThreads) {
    using namespace std::chrono_literals;
    std::atomic<bool> soonRan{false};
    std::atomic<bool> cancelledRan{false};
    bool cancelled = false;
    std::thread other([&] {
        this->queue().postAfter(10ms, [&] { soonRan = true; });
        auto id = this->queue().postAfter(30ms, [&] { cancelledRan = true; });
        cancelled = this->queue().cancel(id);
    });
    // Joined before the queue runs, so neither delayed job can have started when the cancel is
    // made, however slow the thread was. The join also makes the plain bool readable here.
    other.join();
    EXPECT_TRUE(cancelled);
    ASSERT_TRUE(this->runUntil([&] { return soonRan.load(); }));
    // Goes well past the 30 ms at which the cancelled job would have been due.
    this->runFor(60ms);
    EXPECT_FALSE(cancelledRan.load());
}

// gtest needs each case of the suite named here, so a new TYPED_TEST_P must be added to this list.
REGISTER_TYPED_TEST_SUITE_P(MainQueueContract, RunsPostedJobsInOrderAndTheJobsTheyPostAfterThem,
                            DelayedJobsRunByDueTimeAndNotBefore, CancelStopsAPendingJobOnlyOnce,
                            AJobThatHasStartedCannotBeCancelled, CancelledJobReleasesWhatItHolds,
                            EmptyJobsAreIgnored,
                            JobsFromOtherThreadsKeepEachThreadsOrderAndRunOnTheMainThread,
                            DelaysAndCancelsWorkFromOtherThreads);

}  // namespace ombrel::testing
