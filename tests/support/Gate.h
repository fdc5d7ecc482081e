#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ombrel::testing {

// Where a test holds another thread: the thread waits at the gate until the test
// opens it, and the test sees that it got there. The test acts in between, so that
// what it does falls between two known steps of the other thread. The wait has a
// bound, so that a test that stops early leaves no thread stuck.
class Gate {
  public:
    // On the held thread.
    void pass(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        reached_ = true;
        opened_.wait_for(lock, bound, [&] { return open_; });
    }
    bool reached() const {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

  private:
    mutable std::mutex mutex_;  // guards the flags
    std::condition_variable opened_;
    bool reached_ = false;
    bool open_ = false;
};

}  // namespace ombrel::testing
