/*
 * Checks a queue that runs its jobs one by one on a thread of its own: order, waiting, delays,
 * cancelling, exceptions and the ways to stop it. Tests submit from one or several threads, often
 * hold the queue busy with a gate, and then use sync() or stop() as the point after which results
 * may be read. That is why many results are plain variables without a lock. The last part covers
 * the end of a queue's life, including a queue destroyed by its own job.
 */
#include "platform/log/Log.h"
#include "platform/runloop/SerialQueue.h"
#include "platform/runloop/ThreadName.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::SerialQueue;
using ::testing::ElementsAre;

constexpr auto kQueuePatience = 10s;

// A one-shot gate a job can wait on, so a test holds the queue busy while it acts.
class Gate {
  public:
    void open() {
        // The flag changes under the mutex, so a waiter cannot miss the notification between
        // testing the flag and going to sleep.
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // Returns at once if the gate is already open, so open() and wait() may come in either order.
    // False means that the patience ran out, which keeps a broken test from hanging.
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kQueuePatience, [&] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

class SerialQueueTest : public ::testing::Test {
  protected:
    // Stops only the default output; a ScopedCapture made in a test still receives the lines.
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
};

TEST_F(SerialQueueTest, RunsJobsOneAtATimeInOrderOnItsOwnNamedThread) {
    SerialQueue queue("KeepAliveTimer");
    std::vector<int> order;  // touched only by the queue's thread, read after sync
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::string threadName;
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            // fetch_add returns the value before the addition, so anything but 0 means that
            // another job was still between its two counter steps.
            if (running.fetch_add(1) != 0) {
                overlapped = true;
            }
            order.push_back(i);
            running.fetch_sub(1);
        });
    }
    // Queued behind the 100 jobs, so its return means that they are done and that order may be
    // read from this thread.
    ASSERT_TRUE(queue.sync([&] { threadName = platform::currentThreadName(); }));
    ASSERT_EQ(order.size(), 100u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(threadName, "KeepAliveTimer");
    EXPECT_EQ(queue.name(), "KeepAliveTimer");
}

TEST_F(SerialQueueTest, ThreadNameIsCutToFifteenCharacters) {
    SerialQueue queue("RequestExecutorQueue");
    std::string threadName;
    queue.sync([&] { threadName = platform::currentThreadName(); });
    // A thread name on Linux holds 15 characters and a terminator, so the 20 of the full name lose
    // "Queue". The queue itself keeps the whole name.
    EXPECT_EQ(threadName, "RequestExecutor");
    EXPECT_EQ(queue.name(), "RequestExecutorQueue");
}

TEST_F(SerialQueueTest, JobsFromManyThreadsKeepEachSubmittersOrder) {
    SerialQueue queue("delivery");
    constexpr int kThreads = 4;
    constexpr int kJobs = 250;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> submitters;
    for (int t = 0; t < kThreads; ++t) {
        submitters.emplace_back([&, t] {
            for (int i = 0; i < kJobs; ++i) {
                queue.async([&, t, i] { seen[t].push_back(i); });
            }
        });
    }
    for (auto& submitter : submitters) {
        submitter.join();
    }
    // All 4 * 250 jobs were submitted before the joins returned, so an empty job behind them is
    // enough to wait for them all.
    queue.sync([] {});
    for (const auto& jobs : seen) {
        ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kJobs));
        EXPECT_TRUE(std::is_sorted(jobs.begin(), jobs.end()));
    }
}

TEST_F(SerialQueueTest, SyncWaitsForEarlierJobsAndRunsOnTheQueue) {
    SerialQueue queue("sync");
    Gate gate;
    std::atomic<bool> earlierDone{false};
    queue.async([&] {
        // Holds the earlier job back, so a sync() that failed to wait for it would be likely to
        // read false.
        gate.wait();
        earlierDone = true;
    });
    std::thread opener([&] { gate.open(); });
    bool onQueue = false;
    bool sawEarlier = false;
    ASSERT_TRUE(queue.sync([&] {
        onQueue = queue.isCurrent();
        sawEarlier = earlierDone.load();
    }));
    opener.join();
    EXPECT_TRUE(onQueue);
    EXPECT_TRUE(sawEarlier);
    EXPECT_FALSE(queue.isCurrent());
}

TEST_F(SerialQueueTest, SyncFromTheQueuesOwnThreadRunsInline) {
    SerialQueue queue("nested");
    std::vector<int> order;
    queue.sync([&] {
        order.push_back(1);
        // Waiting in line here would deadlock, as the thread would wait for a job behind the one
        // it is running. The inner job runs on the spot instead, between 1 and 3.
        EXPECT_TRUE(queue.sync([&] { order.push_back(2); }));
        order.push_back(3);
    });
    EXPECT_THAT(order, ElementsAre(1, 2, 3));
}

TEST_F(SerialQueueTest, ExceptionOfASyncJobReachesTheCaller) {
    SerialQueue queue("throwing");
    // The job throws on the queue's thread, and the exception is carried over and thrown again in
    // the caller of sync().
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_TRUE(queue.sync([] {})) << "the queue goes on";
}

TEST_F(SerialQueueTest, ExceptionOfAnAsyncJobIsLoggedAndTheQueueGoesOn) {
    platform::log::ScopedCapture capture;
    SerialQueue queue("executor");
    bool nextRan = false;
    // Nobody waits for this job, so its exception has no caller to go to. It ends in the log under
    // the queue's name and must not end the thread.
    queue.async([] { throw std::logic_error("response can't be nil"); });
    queue.async([&] { nextRan = true; });
    queue.sync([] {});
    EXPECT_TRUE(nextRan);
    EXPECT_TRUE(
        capture.sink().contains("executor: a job ended with an exception: response can't be nil"));
}

TEST_F(SerialQueueTest, StopFinishingRunsEveryQueuedJobThenRefusesNewOnes) {
    SerialQueue queue("finish");
    Gate gate;
    int ran = 0;
    queue.async([&] { gate.wait(); });
    for (int i = 0; i < 10; ++i) {
        // These line up behind the gated job, so stop() can find them still waiting and has to run
        // them first.
        queue.async([&] { ++ran; });
    }
    bool delayedRan = false;
    queue.asyncAfter(1h, [&] { delayedRan = true; });
    std::thread opener([&] { gate.open(); });
    // Returns only when the accepted jobs are finished, so the plain counter can be read right
    // after it.
    queue.stop(SerialQueue::PendingJobs::Finish);
    opener.join();
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(delayedRan) << "a delayed job not yet due is dropped";
    // After the stop each way of submitting says no in its own form: false from async and sync, id
    // 0 from asyncAfter.
    EXPECT_FALSE(queue.async([] {}));
    EXPECT_FALSE(queue.sync([] {}));
    EXPECT_EQ(queue.asyncAfter(1ms, [] {}), 0u);
}

TEST_F(SerialQueueTest, StopDroppingDiscardsQueuedJobsAndWakesTheirSyncCallers) {
    SerialQueue queue("drop");
    Gate inFirst;
    Gate release;
    std::atomic<int> ran{0};
    // The running job stops its own queue, so the stop lands before any later job.
    queue.async([&] {
        // Tells the test that this job is running. It then blocks on the second gate, so whatever
        // is submitted meanwhile has to wait behind it.
        inFirst.open();
        release.wait();
        queue.stop(SerialQueue::PendingJobs::Drop);
    });
    ASSERT_TRUE(inFirst.wait());
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    // The job becomes the only owner of the value, so the weak pointer expires only if dropping
    // the job also destroys it.
    queue.async([&ran, held = std::move(held)] { ++ran; });

    std::atomic<bool> syncStarted{false};
    // Starts as true, so false at the end can come only from sync() itself.
    std::atomic<bool> syncAnswer{true};
    std::thread syncCaller([&] {
        syncStarted = true;
        syncAnswer = queue.sync([&] { ++ran; });
    });
    while (!syncStarted.load()) {
        std::this_thread::yield();
    }
    // Makes it likely that the sync job is queued and then dropped; if it comes
    // after the stop it is refused instead. Either way it must not run.
    std::this_thread::sleep_for(2ms);
    release.open();
    // Returns only if the dropped sync job wakes its caller; a caller left waiting would hang the
    // test here.
    syncCaller.join();
    queue.stop();

    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(syncAnswer.load());
    EXPECT_TRUE(watch.expired()) << "dropped jobs release what they hold";
}

TEST_F(SerialQueueTest, DelayedJobsRunByDueTimeAndCanBeCancelled) {
    SerialQueue queue("timer");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;
    auto record = [&](int value) {
        // The value is copied because the parameter is gone once record() returns, while the job
        // runs later. The other captures refer to locals of the test.
        return [&, value] {
            std::lock_guard lock(mutex);
            order.push_back(value);
            changed.notify_all();
        };
    };
    auto start = SerialQueue::Clock::now();
    // Far apart, so only a long stall between two submits could reorder them.
    queue.asyncAfter(300ms, record(300));
    auto cancelled = queue.asyncAfter(200ms, record(200));
    queue.asyncAfter(100ms, record(100));
    queue.async(record(0));
    EXPECT_TRUE(queue.cancel(cancelled));
    EXPECT_FALSE(queue.cancel(cancelled));

    std::unique_lock lock(mutex);
    // wait_for gives up the mutex while it sleeps, which the jobs need to record their values.
    // Three entries are enough, as the 200 ms job was cancelled.
    ASSERT_TRUE(changed.wait_for(lock, kQueuePatience, [&] { return order.size() == 3; }));
    EXPECT_THAT(order, ElementsAre(0, 100, 300));
    EXPECT_GE(SerialQueue::Clock::now() - start, 300ms);
}

TEST_F(SerialQueueTest, AJobMayStopAndDropItsOwnQueue) {
    // The owner of a timer thread may let go of it from the timer's own action.
    auto queue = std::make_shared<SerialQueue>("self-stop");
    Gate lastOwner;
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    queue->async([&, owned = queue]() mutable {
        // Waits until the test has let go of its own pointer, so that the reset below releases the
        // last owner.
        lastOwner.wait();
        owned->stop();
        EXPECT_FALSE(owned->async([] {}));
        owned.reset();  // destroys the queue on its own thread
        // Runs after the queue is gone, yet still reaches the test's locals through the captures.
        // The queue's thread must therefore keep the running job alive beyond the destructor.
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    });
    queue.reset();
    lastOwner.open();
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, kQueuePatience, [&] { return ended; }));
}

TEST_F(SerialQueueTest, DestructorFinishesQueuedJobs) {
    // Declared outside the scope so that it outlives the queue. Nothing calls sync() or stop(), so
    // the destructor alone must see to it that all 20 jobs run.
    std::atomic<int> ran{0};
    {
        SerialQueue queue("short-lived");
        for (int i = 0; i < 20; ++i) {
            queue.async([&] { ++ran; });
        }
    }
    EXPECT_EQ(ran.load(), 20);
}

}  // namespace
