/*
 * Runs real timers on real threads and checks when they fire, on which thread, and how they end. A
 * typical test hands a Firings recorder's action to a timer, blocks in waitFor until enough
 * firings are recorded, then polls waitUntilStopped before it reads the final count, because a
 * stop request returns before the thread has ended. The fixture captures the log, so the tests can
 * also check the lines a timer writes. Each recorder is declared before the timer that uses it, so
 * the timer is destroyed first.
 */
#include "platform/log/Log.h"
#include "platform/runloop/ThreadName.h"
#include "toolkit/KTTimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The longest a wait may last, not an expected duration: a wait ends as soon as its condition
// holds, so only a failing test spends the full ten seconds.
constexpr auto kGenerous = 10s;

// Counts the firings of a timer and the threads they ran on.
class Firings {
  public:
    // The action records the firing under the lock, then runs `then` with the lock released, so a
    // `then` that blocks does not hold up waitFor or count. It captures `this`, so the recorder
    // must outlive the firings.
    KTTimer::Action action(std::function<void()> then = {}) {
        return [this, then = std::move(then)] {
            {
                // The three lists grow together under one lock, so the same index describes the
                // same firing in each.
                std::lock_guard lock(mutex_);
                threads_.push_back(platform::currentThreadName());
                ids_.push_back(std::this_thread::get_id());
                times_.push_back(std::chrono::steady_clock::now());
            }
            // Waiters are woken before `then` runs: a test can see a firing whose action is still
            // blocked.
            changed_.notify_all();
            if (then) {
                then();
            }
        };
    }

    // Counts firings since the recorder was made, so it returns at once when `count` is already
    // reached, and gives false when the time runs out first.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kGenerous, [&] { return threads_.size() >= count; });
    }

    std::size_t count() const {
        std::lock_guard lock(mutex_);
        return threads_.size();
    }
    std::vector<std::string> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }
    std::vector<std::thread::id> ids() const {
        std::lock_guard lock(mutex_);
        return ids_;
    }
    // Needs at least one recorded firing, since front() of an empty vector is undefined; call it
    // after a successful waitFor.
    std::chrono::steady_clock::time_point firstTime() const {
        std::lock_guard lock(mutex_);
        return times_.front();
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> threads_;
    std::vector<std::thread::id> ids_;
    std::vector<std::chrono::steady_clock::time_point> times_;
};

bool waitUntilStopped(const KTTimer& timer) {
    const auto deadline = std::chrono::steady_clock::now() + kGenerous;
    while (timer.isTimerThreadRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    // Read once more after the loop, so a thread that ended just as the deadline passed still
    // counts as stopped.
    return !timer.isTimerThreadRunning();
}

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
    // As a member it is made before SetUp and destroyed after TearDown, so it covers the whole
    // test body.
    platform::log::ScopedCapture capture;
};

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalOnItsOwnNamedThread) {
    Firings firings;
    // Taken before the timer exists, so delays in starting the thread can only lengthen the
    // measured time and cannot fail the 10 ms check.
    const auto made = std::chrono::steady_clock::now();
    auto timer = KTTimer::threadedTimerWithName("KeepAliveTimer", firings.action(), 10ms);
    ASSERT_TRUE(firings.waitFor(3));
    timer->stopTimerThread();
    ASSERT_TRUE(waitUntilStopped(*timer));

    EXPECT_GE(firings.firstTime() - made, 10ms);  // not before one interval
    for (const std::string& name : firings.threads()) {
        EXPECT_EQ(name, "KeepAliveTimer");
    }
    const auto ids = firings.ids();
    EXPECT_NE(ids.front(), std::this_thread::get_id());
    // As many ids equal the first one as there are ids, so all firings ran on a single thread.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids.front()), static_cast<long>(ids.size()));
    for (const char* line :
         {"KTTimer -- init (KeepAliveTimer)", "KTTimer -- thread main (KeepAliveTimer)",
          "KTTimer -- stop (KeepAliveTimer)", "KTTimer -- stopped (KeepAliveTimer)"}) {
        EXPECT_TRUE(capture.sink().contains(line)) << line;
    }
}

TEST_F(TimerTest, ThreadNameIsCutToFifteenCharacters) {
    Firings firings;
    auto timer =
        KTTimer::threadedTimerWithName("RingingTimerOfAParticipant", firings.action(), 1ms);
    ASSERT_TRUE(firings.waitFor(1));
    // Linux limits a thread name to 15 characters plus a terminating null. The timer itself still
    // reports the full name.
    EXPECT_EQ(firings.threads().front(), "RingingTimerOfA");
    EXPECT_EQ(timer->threadName(), "RingingTimerOfAParticipant");
}

TEST_F(TimerTest, TimerStoppedByItsOwnActionFiresOnce) {
    Firings firings;
    std::unique_ptr<KTTimer> timer;
    std::mutex made;
    std::unique_lock hold(made);  // the action waits until `timer` is set
    timer = KTTimer::threadedTimerWithName("RingingTimer", firings.action([&] {
        // Blocks until the test releases `hold`; without it a firing after 1 ms could read `timer`
        // while it is still being assigned.
        std::lock_guard lock(made);
        timer->stopTimerThread();
    }),
                                           1ms);
    hold.unlock();

    // The firing is recorded before the action asks for the stop, so the count is final only after
    // the wait for the thread's end.
    ASSERT_TRUE(firings.waitFor(1));
    ASSERT_TRUE(waitUntilStopped(*timer));
    EXPECT_EQ(firings.count(), 1u);
    EXPECT_TRUE(capture.sink().contains("KTTimer -- stopped (RingingTimer)"));
}

TEST_F(TimerTest, StopFromAnotherThreadNeverWaitsForTheAction) {
    std::mutex gate;
    // Keeps the gate shut, so the first action stays blocked on the timer's thread until the test
    // opens it.
    std::unique_lock closed(gate);
    Firings firings;
    auto timer = KTTimer::threadedTimerWithName(
        "KeepAliveTimer", firings.action([&] { std::lock_guard pass(gate); }), 1ms);
    ASSERT_TRUE(firings.waitFor(1));  // the action now waits at the gate

    std::atomic<bool> stopReturned{false};
    std::thread stopper([&] {
        timer->stopTimerThread();
        stopReturned = true;
    });
    stopper.join();  // would never return if the stop waited for the action
    EXPECT_TRUE(stopReturned);
    // The stop has been asked for, but the thread is still inside the action and so counts as
    // running.
    EXPECT_TRUE(timer->isTimerThreadRunning());

    closed.unlock();
    ASSERT_TRUE(waitUntilStopped(*timer));
    EXPECT_EQ(firings.count(), 1u);  // the stop held: no firing after it
}

// Whether the stop lands before or after the first firings, the thread ends:
// a stopped timer never goes on firing.
TEST_F(TimerTest, StopRightAfterMakingEndsTheThread) {
    // Repeated because the order of the stop and the first firing, 100 microseconds away, differs
    // from run to run.
    for (int attempt = 0; attempt < 20; ++attempt) {
        Firings firings;
        auto timer = KTTimer::threadedTimerWithName("KeepAliveTimer", firings.action(), 100us);
        std::thread([&] { timer->stopTimerThread(); }).join();
        ASSERT_TRUE(waitUntilStopped(*timer));
    }
    const auto lines = capture.sink().lines();
    // The capture spans all rounds, so each of the 20 timers must have logged its end exactly
    // once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const auto& line) {
                                return line.text == "KTTimer -- stopped (KeepAliveTimer)";
                            }),
              20);
}

TEST_F(TimerTest, OneShotTimerFiresOnceAtItsDate) {
    Firings firings;
    const auto date = std::chrono::system_clock::now() + 5ms;
    auto timer = KTTimer::threadedTimerWithName("OneShot", firings.action(), date);
    ASSERT_TRUE(firings.waitFor(1));
    ASSERT_TRUE(waitUntilStopped(*timer));
    // Read after the thread has ended, so a timer that fired and finished well before its date
    // would fail here.
    EXPECT_GE(std::chrono::system_clock::now(), date);
    EXPECT_EQ(firings.count(), 1u);
    EXPECT_EQ(timer->firingDate(), date);
}

TEST_F(TimerTest, UpdateFireDateMovesTheSingleFiring) {
    Firings firings;
    // An hour is far beyond the ten-second wait, so a firing seen below can only come from the new
    // date.
    auto timer = KTTimer::threadedTimerWithName("OneShot", firings.action(),
                                                std::chrono::system_clock::now() + 1h);
    const auto sooner = std::chrono::system_clock::now() + 1ms;
    timer->updateFireDate(sooner);

    ASSERT_TRUE(firings.waitFor(1));
    ASSERT_TRUE(waitUntilStopped(*timer));
    EXPECT_EQ(firings.count(), 1u);
    EXPECT_EQ(timer->firingDate(), sooner);
    EXPECT_TRUE(capture.sink().contains("KTTimer -- update date (OneShot)"));
}

TEST_F(TimerTest, UpdateFireDateWithoutActionOnlyLogsTheError) {
    const auto date = std::chrono::system_clock::now() + 1h;
    // Made directly with an empty action, which leaves the timer invalid: it starts no thread and
    // reports no firing date, although one was passed.
    KTTimer timer("Invalid", KTTimer::Action{}, date);
    timer.updateFireDate(std::chrono::system_clock::now());

    EXPECT_TRUE(capture.sink().contains("Error : Call to updateFireDate on invalid KTTimer"));
    EXPECT_EQ(timer.firingDate(), std::nullopt);
    EXPECT_FALSE(timer.isTimerThreadRunning());
}

TEST_F(TimerTest, OwnerMayDropTheTimerFromItsAction) {
    Firings firings;
    // Owned by the action too: the timer's thread still unlocks it after the
    // test has seen the drop.
    auto guard = std::make_shared<std::mutex>();
    std::unique_ptr<KTTimer> timer;
    std::atomic<bool> dropped{false};
    {
        // Held until `timer` is assigned, so the reset in the action finds the finished pointer.
        std::lock_guard lock(*guard);
        timer = KTTimer::threadedTimerWithName("RingingTimer", firings.action([&, guard] {
            {
                std::lock_guard inner(*guard);
                // Destroys the timer on its own thread while its action is still running.
                timer.reset();
            }
            dropped = true;
        }),
                                               1ms);
    }
    ASSERT_TRUE(firings.waitFor(1));
    const auto deadline = std::chrono::steady_clock::now() + kGenerous;
    // The recorder counts the firing before the drop happens, so the flag is awaited separately.
    // The timer cannot be polled here, since the action is destroying it.
    while (!dropped && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(dropped);
}

}  // namespace
