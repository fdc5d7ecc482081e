#pragma once

#include "platform/runloop/JobSchedule.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// Runs jobs one at a time, in the order they were submitted, on one thread of its
// own named after the queue. The delivery queue of a protocol-buffer client and the
// queue of a request executor are serial queues; a timer's thread is one too.
//
// A job that throws is logged and the queue goes on with the next one. A queue
// may be stopped, or destroyed, from any thread, its own included: from its own
// thread the stop takes effect once the current job returns.
class SerialQueue {
  public:
    using Job = std::function<void()>;
    using Clock = JobSchedule::Clock;
    // Handle of a delayed job; 0 is never a valid handle.
    using DelayedJobId = JobSchedule::JobId;

    // What a stop does with jobs submitted before it that have not run yet.
    enum class PendingJobs {
        Finish,  // run every job that is due; delayed jobs not yet due are dropped
        Drop,    // drop them all; only the job running at the time ends
    };

    explicit SerialQueue(std::string name);
    // Stops with PendingJobs::Finish and waits for the thread, unless it is the
    // queue's own thread, which then finishes on its own.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const;

    // Queues `job` and returns at once; false (and the job is dropped) once the
    // queue is stopping or when the job is empty.
    bool async(Job job);

    // Runs `job` on the queue and waits until it has run; a job's exception reaches
    // the caller. Called from the queue's own thread, it runs `job` at once, inline,
    // since waiting for a later turn would never end. False when the job did not
    // run because the queue stopped before its turn.
    bool sync(Job job);

    // Queues `job` to run once `delay` has passed (or at `due`); 0 when refused as
    // by async().
    DelayedJobId asyncAfter(std::chrono::milliseconds delay, Job job);
    DelayedJobId asyncAt(Clock::time_point due, Job job);

    // Cancels a delayed job that has not started; true when it was still pending.
    bool cancel(DelayedJobId id);

    bool isCurrent() const;

    // Refuses new jobs, deals with the pending ones as `pending` says and, except on
    // the queue's own thread, waits until the thread has ended. A later stop may
    // turn Finish into Drop; nothing else changes after the first.
    void stop(PendingJobs pending = PendingJobs::Finish);

  private:
    struct State;
    static void work(const std::shared_ptr<State>& state);
    static void requestStop(State& state, PendingJobs pending);

    // Shared with the thread, which may outlive this object when the queue is
    // destroyed from one of its own jobs.
    std::shared_ptr<State> state_;
    std::mutex threadMutex_;
    std::thread thread_;
};

}  // namespace platform
