#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// The main thread's queue of jobs: screens, request results, manager push
// handlers and business-object notifications run here. The app gives a Qt
// adapter; tests and the server use HeadlessMainQueue.
class MainQueue {
  public:
    using Job = std::function<void()>;
    // Handle of a delayed job; 0 is never a valid handle.
    using DelayedJobId = std::uint64_t;

    virtual ~MainQueue() = default;

    // Runs `job` on the main thread after every job posted before it.
    virtual void post(Job job) = 0;

    // Runs `job` on the main thread once `delay` has passed, unless cancelled first.
    virtual DelayedJobId postAfter(std::chrono::milliseconds delay, Job job) = 0;

    // Cancels a delayed job that has not started; true when it was still pending.
    virtual bool cancel(DelayedJobId id) = 0;

    virtual bool isMainThread() const = 0;

    // The process-wide main queue. The entry point of the app, the server or a
    // test installs it before anything posts; asking for it while none is
    // installed is a programming error (std::logic_error).
    static std::shared_ptr<MainQueue> main();
    // The installed main queue, or none.
    static std::shared_ptr<MainQueue> installed();
    // Installs `queue` (or none) and hands back the one it replaces. Thread-safe.
    static std::shared_ptr<MainQueue> setMain(std::shared_ptr<MainQueue> queue);
};

}  // namespace platform
