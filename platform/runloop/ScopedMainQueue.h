#pragma once

#include "platform/runloop/HeadlessMainQueue.h"
#include "platform/runloop/MainQueue.h"

#include <memory>

namespace platform {

// Installs a fresh headless main queue for its own lifetime and puts the previous
// one back after; tests use it to give each case a main thread of its own (the
// thread that runs the queue).
class ScopedMainQueue {
  public:
    ScopedMainQueue()
        : queue_(std::make_shared<HeadlessMainQueue>()), previous_(MainQueue::setMain(queue_)) {}
    ~ScopedMainQueue() { MainQueue::setMain(std::move(previous_)); }
    ScopedMainQueue(const ScopedMainQueue&) = delete;
    ScopedMainQueue& operator=(const ScopedMainQueue&) = delete;

    HeadlessMainQueue& queue() const { return *queue_; }

  private:
    std::shared_ptr<HeadlessMainQueue> queue_;
    std::shared_ptr<MainQueue> previous_;
};

}  // namespace platform
