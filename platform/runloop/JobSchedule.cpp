/*
 * Keeps a queue's immediate jobs in a deque and its delayed jobs in a map sorted by due time, with
 * an index from job id to due time. takeNext() merges the two by arrival, and nextDue() tells the
 * owner how long it may sleep when nothing is due. Every path that takes a delayed job out also
 * clears its index entry, so the two maps stay in step.
 */
#include "platform/runloop/JobSchedule.h"

#include <atomic>

namespace platform {
namespace {

// One counter for every queue, so a handle given to the wrong queue cancels nothing.
std::atomic<JobSchedule::JobId> lastJobId{0};

}  // namespace

void JobSchedule::add(Job job, Clock::time_point now) {
    ready_.push_back(ReadyJob{now, std::move(job)});
}

JobSchedule::JobId JobSchedule::addAt(Clock::time_point due, Job job) {
    // fetch_add returns the old value, so ids start at 1 and 0 stays free to mean "no job". The id
    // also orders jobs of this queue with the same due time by when they were added.
    JobId id = lastJobId.fetch_add(1, std::memory_order_relaxed) + 1;
    delayed_.emplace(DelayedKey{due, id}, std::move(job));
    dueOf_.emplace(id, due);
    return id;
}

std::optional<JobSchedule::Job> JobSchedule::remove(JobId id) {
    auto due = dueOf_.find(id);
    if (due == dueOf_.end()) {
        return std::nullopt;
    }
    // The map is keyed by due time first, so the index has to supply that time before the job can
    // be found by id.
    auto node = delayed_.extract(DelayedKey{due->second, id});
    dueOf_.erase(due);
    return std::move(node.mapped());
}

std::optional<JobSchedule::Job> JobSchedule::takeNext(Clock::time_point now) {
    bool delayedIsDue = !delayed_.empty() && delayed_.begin()->first.first <= now;
    // A delayed job due at 10 goes before a ready job queued at 12, but after one queued at 10: a
    // tie goes to the ready job.
    if (delayedIsDue &&
        (ready_.empty() || delayed_.begin()->first.first < ready_.front().queuedAt)) {
        auto node = delayed_.extract(delayed_.begin());
        dueOf_.erase(node.key().second);
        return std::move(node.mapped());
    }
    if (ready_.empty()) {
        return std::nullopt;
    }
    Job job = std::move(ready_.front().job);
    ready_.pop_front();
    return job;
}

std::optional<JobSchedule::Clock::time_point> JobSchedule::nextDue() const {
    if (delayed_.empty()) {
        return std::nullopt;
    }
    return delayed_.begin()->first.first;
}

std::vector<JobSchedule::Job> JobSchedule::takeAll() {
    std::vector<Job> jobs;
    jobs.reserve(ready_.size() + delayed_.size());
    for (auto& ready : ready_) {
        jobs.push_back(std::move(ready.job));
    }
    for (auto& [key, job] : delayed_) {
        jobs.push_back(std::move(job));
    }
    ready_.clear();
    delayed_.clear();
    dueOf_.clear();
    return jobs;
}

}  // namespace platform
