#pragma once

#include "api/task_queue/task_queue_base.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::webrtc {

// One thread that runs the tasks of several of the engine's task queues. Each queue
// stays a sequence of its own: its tasks run one at a time in the order they were
// posted (or fell due), and the engine sees that queue as the current one while they
// run. The queues share the thread, so work that comes in bursts for all of them
// (every stream's encoding of the same captured block) wakes it once.
//
// Each task keeps the capture stamp of the thread that posted it (CaptureStamp) and
// runs under it.
//
// The thread lives as long as its queues and whoever made it.
class SharedTaskThread : public std::enable_shared_from_this<SharedTaskThread> {
  public:
    // `name` is at most 15 characters (the kernel's limit for thread names).
    static std::shared_ptr<SharedTaskThread> Start(const std::string& name);
    ~SharedTaskThread();
    SharedTaskThread(const SharedTaskThread&) = delete;
    SharedTaskThread& operator=(const SharedTaskThread&) = delete;

    // A queue of its own on this thread.
    std::unique_ptr<::webrtc::TaskQueueBase, ::webrtc::TaskQueueDeleter> CreateQueue();

  private:
    class Queue;
    struct Task {
        Queue* queue = nullptr;
        std::optional<std::uint64_t> stamp;
        absl::AnyInvocable<void() &&> run;
    };
    using Clock = std::chrono::steady_clock;

    // What the thread and its users share; the thread holds it to its end.
    struct Core {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;  // a task ended
        std::deque<Task> ready;
        std::multimap<Clock::time_point, Task> timed;
        Queue* running = nullptr;
        bool stop = false;
    };

    SharedTaskThread() = default;
    void post(Queue* queue, absl::AnyInvocable<void() &&> task, Clock::duration delay);
    // Drops the queue's tasks and waits for its running one, unless that is the caller.
    void remove(Queue* queue);
    static void loop(const std::shared_ptr<Core>& core);

    std::shared_ptr<Core> core_ = std::make_shared<Core>();
    std::thread thread_;
};

}  // namespace platform::webrtc
