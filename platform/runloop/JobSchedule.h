#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// The jobs of one queue: jobs to run as soon as possible, in the order they came, and
// delayed jobs, each due at a time of its own. A job that came first runs first: a
// delayed job counts as having come when it fell due. Not thread-safe; the queue that
// owns it guards it with its lock.
class JobSchedule {
  public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void()>;
    // Identifies a delayed job; unique within the process, never 0.
    using JobId = std::uint64_t;

    void add(Job job, Clock::time_point now);
    JobId addAt(Clock::time_point due, Job job);

    // Takes a delayed job out before it runs; the caller destroys it outside its lock.
    std::optional<Job> remove(JobId id);

    // The job to run at `now`, or none when nothing is due yet.
    std::optional<Job> takeNext(Clock::time_point now);

    // When the earliest delayed job falls due; none when there is no delayed job.
    std::optional<Clock::time_point> nextDue() const;

    // Every job left, for a queue that drops them; the caller destroys them unlocked.
    std::vector<Job> takeAll();

    bool empty() const { return ready_.empty() && delayed_.empty(); }

  private:
    struct ReadyJob {
        Clock::time_point queuedAt;
        Job job;
    };
    using DelayedKey = std::pair<Clock::time_point, JobId>;

    std::deque<ReadyJob> ready_;
    std::map<DelayedKey, Job> delayed_;
    std::unordered_map<JobId, Clock::time_point> dueOf_;
};

}  // namespace platform
