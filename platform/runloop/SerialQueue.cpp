/*
 * Runs a queue's jobs on one named thread that sleeps on a condition variable and takes its work
 * from a JobSchedule. Submitting adds a job under the state's mutex and wakes the thread; work()
 * takes the next due job, releases the mutex to run it, then locks again. Stopping sets a flag
 * that work() reads between jobs. sync() builds on async() with a meeting object on which the
 * caller waits. The thread holds its own reference to the state, so it can outlive the queue
 * object.
 */
#include "platform/runloop/SerialQueue.h"

#include "platform/log/Log.h"
#include "platform/runloop/ThreadName.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <optional>
#include <utility>

namespace platform {

// `mutex` guards the schedule and the two stop fields. `name` never changes, and `thread` is
// atomic so that isCurrent() needs no lock; until work() stores its id there, it holds the default
// id, which equals no running thread's.
struct SerialQueue::State {
    explicit State(std::string queueName) : name(std::move(queueName)) {}

    const std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    JobSchedule schedule;
    bool stopping = false;
    PendingJobs pending = PendingJobs::Finish;
    std::atomic<std::thread::id> thread;
};

namespace {

// An exception leaving the thread function would end the process, so both handlers stop it here.
void runGuarded(const std::string& queueName, const SerialQueue::Job& job) {
    try {
        job();
    } catch (const std::exception& exception) {
        log::error("SerialQueue",
                   queueName + ": a job ended with an exception: " + exception.what());
    } catch (...) {
        log::error("SerialQueue", queueName + ": a job ended with an exception");
    }
}

// The meeting point of a sync() caller and its job. The exception of the job is
// handed over whole, under the lock, so only the caller ever holds it afterwards.
struct SyncCall {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool ran = false;
    std::exception_ptr error;

    // The first call wins. After a job has run, the guard's destructor calls finish(false,
    // nullptr) too, and without the test of `done` it could overwrite the result before the caller
    // reads it.
    void finish(bool didRun, std::exception_ptr jobError) {
        std::lock_guard lock(mutex);
        if (done) {
            return;
        }
        done = true;
        ran = didRun;
        error = std::move(jobError);
        finished.notify_all();
    }
};

struct SyncCallGuard {
    explicit SyncCallGuard(std::shared_ptr<SyncCall> syncCall) : call(std::move(syncCall)) {}
    ~SyncCallGuard() { call->finish(false, nullptr); }
    SyncCallGuard(const SyncCallGuard&) = delete;
    SyncCallGuard& operator=(const SyncCallGuard&) = delete;

    std::shared_ptr<SyncCall> call;
};

}  // namespace

SerialQueue::SerialQueue(std::string name) : state_(std::make_shared<State>(std::move(name))) {
    thread_ = startNamedThread(state_->name, [state = state_] { work(state); });
}

SerialQueue::~SerialQueue() {
    requestStop(*state_, PendingJobs::Finish);
    std::lock_guard lock(threadMutex_);
    if (!thread_.joinable()) {
        return;
    }
    if (isCurrent()) {
        // A job of this queue drops the queue: the thread holds the state and ends
        // by itself once that job returns.
        thread_.detach();
    } else {
        thread_.join();
    }
}

const std::string& SerialQueue::name() const {
    return state_->name;
}

bool SerialQueue::async(Job job) {
    if (!job) {
        return false;
    }
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) {
            return false;
        }
        state_->schedule.add(std::move(job), Clock::now());
    }
    state_->wake.notify_one();
    return true;
}

SerialQueue::DelayedJobId SerialQueue::asyncAfter(std::chrono::milliseconds delay, Job job) {
    // A negative delay counts as zero: a job posted with -50 ms is due now and does not overtake
    // jobs queued earlier.
    return asyncAt(Clock::now() + std::max(delay, std::chrono::milliseconds::zero()),
                   std::move(job));
}

SerialQueue::DelayedJobId SerialQueue::asyncAt(Clock::time_point due, Job job) {
    if (!job) {
        return 0;
    }
    DelayedJobId id = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) {
            return 0;
        }
        id = state_->schedule.addAt(due, std::move(job));
    }
    state_->wake.notify_one();
    return id;
}

bool SerialQueue::sync(Job job) {
    if (!job) {
        return false;
    }
    if (isCurrent()) {
        job();
        return true;
    }
    auto call = std::make_shared<SyncCall>();
    // The guard lives in the queued job only: a queue that drops the job destroys
    // the guard, which wakes this caller with "did not run".
    auto guard = std::make_shared<SyncCallGuard>(call);
    bool queued = async([guard = std::move(guard), job = std::move(job)] {
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        guard->call->finish(true, std::move(error));
    });
    if (!queued) {
        return false;
    }
    std::exception_ptr error;
    bool ran = false;
    {
        std::unique_lock lock(call->mutex);
        call->finished.wait(lock, [&] { return call->done; });
        ran = call->ran;
        error = std::exchange(call->error, nullptr);
    }
    if (error) {
        std::rethrow_exception(error);
    }
    return ran;
}

bool SerialQueue::cancel(DelayedJobId id) {
    // Declared outside the locked block so that the job is destroyed after the mutex is released;
    // what it holds may call back into this queue, and the mutex is not recursive.
    std::optional<Job> removed;
    {
        std::lock_guard lock(state_->mutex);
        removed = state_->schedule.remove(id);
    }
    return removed.has_value();
}

bool SerialQueue::isCurrent() const {
    return state_->thread.load() == std::this_thread::get_id();
}

void SerialQueue::stop(PendingJobs pending) {
    requestStop(*state_, pending);
    // A thread cannot join itself; work() sees the flag once the current job returns.
    if (isCurrent()) {
        return;
    }
    // When two threads stop the queue at once, the second waits here until the first has joined,
    // then finds the thread no longer joinable.
    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SerialQueue::requestStop(State& state, PendingJobs pending) {
    {
        std::lock_guard lock(state.mutex);
        state.stopping = true;
        // Drop is never taken back: a later stop with Finish leaves it in force.
        if (pending == PendingJobs::Drop) {
            state.pending = PendingJobs::Drop;
        }
    }
    state.wake.notify_one();
}

void SerialQueue::work(const std::shared_ptr<State>& state) {
    state->thread.store(std::this_thread::get_id());
    std::unique_lock lock(state->mutex);
    while (!(state->stopping && state->pending == PendingJobs::Drop)) {
        if (std::optional<Job> next = state->schedule.takeNext(Clock::now())) {
            Job job = std::move(*next);
            lock.unlock();
            runGuarded(state->name, job);
            job = nullptr;  // what the job holds goes before the lock is taken again
            lock.lock();
            continue;
        }
        // Reached only when nothing is due, so under Finish the due jobs have run by now and just
        // the delayed ones are left for takeAll().
        if (state->stopping) {
            break;
        }
        // The mutex is held from the search above until the wait begins, so a job added in between
        // cannot be missed. An early or spurious wake only repeats the loop.
        if (auto due = state->schedule.nextDue()) {
            state->wake.wait_until(lock, *due);
        } else {
            state->wake.wait(lock);
        }
    }
    std::vector<Job> dropped = state->schedule.takeAll();
    lock.unlock();
    // `dropped` goes here, unlocked, so what those jobs hold may submit or log.
}

}  // namespace platform
