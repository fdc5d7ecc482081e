/*
 * Runs posted jobs on the thread that calls run(), runUntil() or drain(). These loops share
 * runOne(), which takes one due job under the mutex and runs it unlocked, so a job may itself
 * post, cancel, stop or run a nested loop. Posting and stopping notify the condition variable, so
 * a waiting loop looks at the schedule again.
 */
#include "platform/runloop/HeadlessMainQueue.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform {

// Makes the calling thread the main thread while one of the loops runs. Loops may
// nest on that thread (a job may run a loop of its own); two threads may not run
// the queue at once.
class HeadlessMainQueue::RunningScope {
  public:
    explicit RunningScope(HeadlessMainQueue& queue) : queue_(queue) {
        std::lock_guard lock(queue_.mutex_);
        auto self = std::this_thread::get_id();
        // Only a loop in progress bars other threads; once the depth is back at 0, another thread
        // may take over. The throw comes before the count is raised, as the destructor does not
        // run for a scope that failed to construct.
        if (queue_.runningDepth_ > 0 && queue_.runningThread_ != self) {
            throw std::logic_error("HeadlessMainQueue is already running on another thread");
        }
        queue_.runningThread_ = self;
        ++queue_.runningDepth_;
        // Not reset when the loop ends: isMainThread() goes on naming the last thread that ran a
        // loop.
        queue_.mainThread_.store(self);
    }
    ~RunningScope() {
        std::lock_guard lock(queue_.mutex_);
        --queue_.runningDepth_;
    }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

  private:
    HeadlessMainQueue& queue_;
};

HeadlessMainQueue::HeadlessMainQueue() : mainThread_(std::this_thread::get_id()) {}

HeadlessMainQueue::~HeadlessMainQueue() = default;

void HeadlessMainQueue::post(Job job) {
    if (!job) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        schedule_.add(std::move(job), Clock::now());
    }
    wake_.notify_all();
}

MainQueue::DelayedJobId HeadlessMainQueue::postAfter(std::chrono::milliseconds delay, Job job) {
    if (!job) {
        return 0;
    }
    DelayedJobId id = 0;
    {
        std::lock_guard lock(mutex_);
        // A negative delay counts as zero, so the job is due at once.
        id = schedule_.addAt(Clock::now() + std::max(delay, std::chrono::milliseconds::zero()),
                             std::move(job));
    }
    wake_.notify_all();
    return id;
}

bool HeadlessMainQueue::cancel(DelayedJobId id) {
    std::optional<Job> removed;
    {
        std::lock_guard lock(mutex_);
        removed = schedule_.remove(id);
    }
    // `removed` goes here, unlocked: what the job holds may post in its destructor.
    return removed.has_value();
}

bool HeadlessMainQueue::isMainThread() const {
    return mainThread_.load() == std::this_thread::get_id();
}

void HeadlessMainQueue::run() {
    RunningScope running(*this);
    bool stopped = false;
    while (!stopped) {
        // Wake now and then even without a job; waiting on a far deadline gains nothing.
        runOne(Clock::now() + std::chrono::hours(1), stopped);
    }
}

bool HeadlessMainQueue::runUntil(const std::function<bool()>& predicate,
                                 Clock::time_point deadline) {
    RunningScope running(*this);
    while (true) {
        // Asked before the deadline is checked, so a condition already met gives true even when
        // the deadline has passed. It runs without the lock and may post jobs.
        if (predicate()) {
            return true;
        }
        auto now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        bool stopped = false;
        // The wait is cut to pollInterval_, so a predicate that changes without a job is still
        // noticed.
        runOne(std::min(deadline, now + pollInterval_), stopped);
        if (stopped) {
            return predicate();
        }
    }
}

std::size_t HeadlessMainQueue::drain() {
    RunningScope running(*this);
    std::size_t count = 0;
    bool stopped = false;
    // This limit has always passed, so runOne() never waits. Jobs due later stay scheduled, while
    // jobs that a running job posts for now are run and counted too.
    while (runOne(Clock::time_point::min(), stopped)) {
        ++count;
    }
    return count;
}

void HeadlessMainQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
}

bool HeadlessMainQueue::runOne(Clock::time_point limit, bool& stopped) {
    std::unique_lock lock(mutex_);
    while (true) {
        // The loop that sees the request uses it up, so one stop ends one loop, the inner one when
        // they are nested. A stop made while none runs ends the next loop before its first job.
        // Jobs not yet taken stay in the schedule.
        if (stopRequested_) {
            stopRequested_ = false;
            stopped = true;
            return false;
        }
        auto now = Clock::now();
        // A due job is looked for before the limit is checked, so even a limit in the past lets
        // one run.
        if (std::optional<Job> job = schedule_.takeNext(now)) {
            lock.unlock();
            (*job)();
            return true;
        }
        if (now >= limit) {
            return false;
        }
        auto wakeAt = limit;
        if (auto due = schedule_.nextDue()) {
            wakeAt = std::min(wakeAt, *due);
        }
        // The wait can end early through a new job, a stop or a spurious wake-up, so the loop
        // checks everything again.
        wake_.wait_until(lock, wakeAt);
    }
}

}  // namespace platform
