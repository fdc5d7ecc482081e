#pragma once

#include "platform/runloop/JobSchedule.h"
#include "platform/runloop/MainQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// A main queue without a window system, for tests and the server: the thread that
// calls run(), runUntil() or drain() is the main thread while it does; before the
// first of them it is the thread that made the queue. Jobs may be posted from any
// thread. Jobs still pending when the queue goes are dropped.
class HeadlessMainQueue final : public MainQueue {
  public:
    using Clock = JobSchedule::Clock;

    // How often runUntil() looks at its predicate when no job comes, so that a
    // predicate made true by another thread without posting is seen soon.
    static constexpr std::chrono::milliseconds kDefaultPredicatePollInterval{5};

    HeadlessMainQueue();
    ~HeadlessMainQueue() override;
    HeadlessMainQueue(const HeadlessMainQueue&) = delete;
    HeadlessMainQueue& operator=(const HeadlessMainQueue&) = delete;

    // An empty job is ignored; postAfter() then answers 0.
    void post(Job job) override;
    DelayedJobId postAfter(std::chrono::milliseconds delay, Job job) override;
    bool cancel(DelayedJobId id) override;
    bool isMainThread() const override;

    // Runs jobs as they fall due until stop() is called.
    void run();

    // Runs jobs until `predicate` holds or `deadline` has passed; answers the
    // predicate's last value. The predicate runs on this thread, between jobs.
    bool runUntil(const std::function<bool()>& predicate, Clock::time_point deadline);
    bool runUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
        return runUntil(predicate, Clock::now() + timeout);
    }

    // Runs every job that is due now, and those they post, without waiting for
    // delayed jobs that are not; answers how many jobs ran.
    std::size_t drain();

    // Ends the innermost loop after its current job; from any thread. A stop
    // requested while no loop runs ends the next one at once.
    void stop();

    void setPredicatePollInterval(std::chrono::milliseconds interval) { pollInterval_ = interval; }

  private:
    class RunningScope;

    // Waits at most until `limit` for a job; runs one when one is due. False when
    // none ran (time-out, or a stop was requested, which `stopped` then reports).
    bool runOne(Clock::time_point limit, bool& stopped);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    JobSchedule schedule_;
    bool stopRequested_ = false;
    std::atomic<std::thread::id> mainThread_;
    std::thread::id runningThread_;
    int runningDepth_ = 0;
    std::chrono::milliseconds pollInterval_ = kDefaultPredicatePollInterval;
};

}  // namespace platform
