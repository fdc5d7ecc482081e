#pragma once

#include "core/connection/client/MessageListening.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace testpeer {

// A client listener that records what reaches it, with where it came from.
class RecordingListener : public MessageListening {
  public:
    struct Heard {
        std::shared_ptr<const OMClientMessageUp> message;
        MessageOrigin origin;
    };

    // Runs on the delivery queue before the message is recorded (a slow push).
    std::function<void()> onProcess;

    void process(const std::shared_ptr<const OMClientMessageUp>& message,
                 const MessageOrigin& origin) override {
        if (onProcess) {
            onProcess();
        }
        std::lock_guard lock(mutex_);
        heard_.push_back(Heard{message, origin});
        changed_.notify_all();
    }

    std::vector<Heard> waitFor(std::size_t count,
                               std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return heard_.size() >= count; });
        return heard_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Heard> heard_;
};

}  // namespace testpeer
