#include "toolkit/KTTimer.h"

#include "platform/log/Log.h"
#include "platform/runloop/ThreadName.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <utility>

namespace {

constexpr std::string_view kLogTag = "KTTimer";
// A repeating interval is at least this long, so a zero interval cannot spin.
constexpr std::chrono::microseconds kMinimumInterval{100};

void logLine(std::string_view what, const std::string& name) {
    platform::log::info(kLogTag, "KTTimer -- " + std::string(what) + " (" + name + ")");
}

}  // namespace

// One thread's worth of timer: the thread owns it with the timer object, so a
// thread that is left to finish on its own never touches a timer that is gone.
struct KTTimer::Run {
    std::string name;
    Action action;
    bool repeating = false;
    std::chrono::steady_clock::duration interval{};
    std::chrono::steady_clock::time_point firstFiring;  // repeating form
    Date fireDate;                                      // one-shot form

    std::mutex mutex;
    std::condition_variable stopRequested;
    bool stop = false;
    std::atomic<bool> running{true};
};

KTTimer::KTTimer(std::string name, Action action, Seconds interval)
    : threadName_(std::move(name)),
      action_(std::move(action)),
      interval_(interval),
      repeating_(true) {
    logLine("init", threadName_);
    std::lock_guard lock(mutex_);
    start();
}

KTTimer::KTTimer(std::string name, Action action, Date fireDate)
    : threadName_(std::move(name)), action_(std::move(action)), repeating_(false) {
    updateFireDate(fireDate);
}

std::unique_ptr<KTTimer> KTTimer::threadedTimerWithName(std::string name, Action action,
                                                        Seconds interval) {
    return std::make_unique<KTTimer>(std::move(name), std::move(action), interval);
}

std::unique_ptr<KTTimer> KTTimer::threadedTimerWithName(std::string name, Action action,
                                                        Date fireDate) {
    return std::make_unique<KTTimer>(std::move(name), std::move(action), fireDate);
}

namespace {

void finish(std::thread thread) {
    if (!thread.joinable()) {
        return;
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();  // called from the action: the thread ends when it returns
    } else {
        thread.join();
    }
}

}  // namespace

KTTimer::~KTTimer() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        requestStopLocked();
        thread = std::move(thread_);
    }
    finish(std::move(thread));
}

void KTTimer::updateFireDate(Date fireDate) {
    logLine("update date", threadName_);
    if (!action_) {
        platform::log::error(kLogTag, "Error : Call to updateFireDate on invalid KTTimer");
        return;
    }
    std::thread previous;
    {
        std::lock_guard lock(mutex_);
        requestStopLocked();
        previous = std::move(thread_);
        firingDate_ = fireDate;
        start();
    }
    // Outside the lock: the old action may be calling into this timer.
    finish(std::move(previous));
}

void KTTimer::stopTimerThread() {
    logLine("stop", threadName_);
    std::lock_guard lock(mutex_);
    requestStopLocked();
}

// Under mutex_. Only hands the stop over: the timer's thread carries it out.
void KTTimer::requestStopLocked() {
    if (!run_) {
        return;
    }
    std::lock_guard runLock(run_->mutex);
    run_->stop = true;
    run_->stopRequested.notify_all();
}

bool KTTimer::isTimerThreadRunning() const {
    std::lock_guard lock(mutex_);
    return run_ && run_->running.load();
}

std::optional<KTTimer::Date> KTTimer::firingDate() const {
    std::lock_guard lock(mutex_);
    return firingDate_;
}

// Under mutex_.
void KTTimer::start() {
    auto run = std::make_shared<Run>();
    run->name = threadName_;
    run->action = action_;
    run->repeating = repeating_;
    run->interval = std::max<std::chrono::steady_clock::duration>(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval_),
        kMinimumInterval);
    run->firstFiring = std::chrono::steady_clock::now() + run->interval;
    if (firingDate_) {
        run->fireDate = *firingDate_;
    }
    run_ = run;
    thread_ = platform::startNamedThread(threadName_, [run = std::move(run)] { runThread(run); });
}

void KTTimer::runThread(std::shared_ptr<Run> run) {
    logLine("thread main", run->name);
    {
        std::unique_lock lock(run->mutex);
        auto next = run->firstFiring;
        const auto stopped = [&run] { return run->stop; };
        for (;;) {
            if (run->repeating) {
                run->stopRequested.wait_until(lock, next, stopped);
            } else {
                run->stopRequested.wait_until(lock, run->fireDate, stopped);
            }
            if (run->stop) {
                break;
            }
            lock.unlock();
            if (run->action) {
                run->action();
            }
            lock.lock();
            if (!run->repeating || run->stop) {
                break;
            }
            // Missed firings are not made up: the next one is the first still ahead.
            const auto now = std::chrono::steady_clock::now();
            do {
                next += run->interval;
            } while (next <= now);
        }
    }
    logLine("stopped", run->name);
    run->running.store(false);
    // What the action holds is let go on this thread, now that it is done.
    run->action = nullptr;
}
