/*
 * Multiplexes several task queues onto one thread. A queue's posts go into a shared core, either
 * to a ready list or, with a positive delay, to a map ordered by due time; the loop moves due
 * tasks to the ready list and runs the front one with the mutex released. Queues keep the thread
 * object alive while the thread itself holds only the core, so letting go of the last queue or
 * owner ends the loop.
 */
#include "platform/webrtc/SharedTaskThread.h"

#include "platform/webrtc/CaptureStamp.h"

#include <pthread.h>

namespace platform::webrtc {

class SharedTaskThread::Queue final : public ::webrtc::TaskQueueBase {
  public:
    explicit Queue(std::shared_ptr<SharedTaskThread> thread) : thread_(std::move(thread)) {}

    void Delete() override {
        // Removal comes first, since queued tasks and the running marker hold a raw pointer to
        // this queue.
        thread_->remove(this);
        delete this;
    }
    void PostTask(absl::AnyInvocable<void() &&> task) override {
        thread_->post(this, std::move(task), Clock::duration::zero());
    }
    void PostDelayedTask(absl::AnyInvocable<void() &&> task, ::webrtc::TimeDelta delay) override {
        thread_->post(this, std::move(task), std::chrono::microseconds(delay.us()));
    }
    void PostDelayedHighPrecisionTask(absl::AnyInvocable<void() &&> task,
                                      ::webrtc::TimeDelta delay) override {
        thread_->post(this, std::move(task), std::chrono::microseconds(delay.us()));
    }

    void run(Task& task) {
        CurrentTaskQueueSetter current(this);
        CaptureStamp::Scope stamp(task.stamp);
        std::move(task.run)();
    }

  private:
    ~Queue() override = default;

    std::shared_ptr<SharedTaskThread> thread_;
};

std::shared_ptr<SharedTaskThread> SharedTaskThread::Start(const std::string& name) {
    std::shared_ptr<SharedTaskThread> thread(new SharedTaskThread());
    // The lambda captures the core, not the SharedTaskThread: a shared pointer to the latter would
    // keep the destructor from ever running.
    thread->thread_ = std::thread([core = thread->core_] { loop(core); });
    pthread_setname_np(thread->thread_.native_handle(), name.substr(0, 15).c_str());
    return thread;
}

SharedTaskThread::~SharedTaskThread() {
    {
        std::lock_guard lock(core_->mutex);
        core_->stop = true;
    }
    core_->wake.notify_all();
    // Should the last queue be deleted by one of its own tasks, the thread ends once
    // that task returns.
    if (thread_.get_id() == std::this_thread::get_id()) {
        // A thread cannot join itself, and destroying a std::thread that is still joinable
        // terminates the process.
        thread_.detach();
    } else {
        thread_.join();
    }
}

std::unique_ptr<::webrtc::TaskQueueBase, ::webrtc::TaskQueueDeleter>
SharedTaskThread::CreateQueue() {
    return std::unique_ptr<::webrtc::TaskQueueBase, ::webrtc::TaskQueueDeleter>(
        new Queue(shared_from_this()));
}

void SharedTaskThread::post(Queue* queue, absl::AnyInvocable<void() &&> task,
                            Clock::duration delay) {
    // The stamp is read here, while still on the posting thread.
    Task entry{queue, CaptureStamp::current(), std::move(task)};
    {
        std::lock_guard lock(core_->mutex);
        if (delay <= Clock::duration::zero()) {
            core_->ready.push_back(std::move(entry));
        } else {
            // Equal due times keep their posting order, as a multimap inserts after equal keys.
            core_->timed.emplace(Clock::now() + delay, std::move(entry));
        }
    }
    core_->wake.notify_one();
}

void SharedTaskThread::remove(Queue* queue) {
    // Destroyed outside the lock: what a task holds may post elsewhere as it goes.
    std::vector<Task> dropped;
    // Declared after dropped, so it unlocks before those tasks are destroyed.
    std::unique_lock lock(core_->mutex);
    for (auto it = core_->ready.begin(); it != core_->ready.end();) {
        if (it->queue == queue) {
            dropped.push_back(std::move(*it));
            it = core_->ready.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = core_->timed.begin(); it != core_->timed.end();) {
        if (it->second.queue == queue) {
            dropped.push_back(std::move(it->second));
            it = core_->timed.erase(it);
        } else {
            ++it;
        }
    }
    // Only the loop clears running, so waiting for it on the loop's own thread would never end.
    if (thread_.get_id() != std::this_thread::get_id()) {
        core_->idle.wait(lock, [&] { return core_->running != queue; });
    }
}

void SharedTaskThread::loop(const std::shared_ptr<Core>& core) {
    std::unique_lock lock(core->mutex);
    for (;;) {
        const auto now = Clock::now();
        // With tasks due at 10 and 12 ms and now at 15 ms, both move over in that order, behind
        // tasks already ready.
        while (!core->timed.empty() && core->timed.begin()->first <= now) {
            core->ready.push_back(std::move(core->timed.begin()->second));
            core->timed.erase(core->timed.begin());
        }
        if (core->ready.empty()) {
            if (core->stop) {
                return;
            }
            if (core->timed.empty()) {
                core->wake.wait(lock);
            } else {
                core->wake.wait_until(lock, core->timed.begin()->first);
            }
            continue;
        }
        Task task = std::move(core->ready.front());
        core->ready.pop_front();
        core->running = task.queue;
        lock.unlock();
        task.queue->run(task);
        // The closure is destroyed outside the lock and before running is cleared, so its captures
        // may post as they go, and remove() waits for them too.
        task = Task{};
        lock.lock();
        core->running = nullptr;
        core->idle.notify_all();
    }
}

}  // namespace platform::webrtc
