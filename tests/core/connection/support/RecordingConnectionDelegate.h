/*
 * Stores the messages and disconnect errors a connection reports, so that a test can block until
 * they arrive. The callbacks append under one mutex and signal one condition variable; the wait
 * methods sleep on it, each with its own condition, and return copies.
 */
#pragma once

#include "core/connection/framing/ProtobufConnection.h"
#include "core/connection/framing/ProtobufConnectionDelegate.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace testpeer {

// Records what a connection reports, for tests to wait on.
class RecordingConnectionDelegate : public ProtobufConnectionDelegate {
  public:
    void protobufConnectionDidReceiveMessage(
        ProtobufConnection&, const std::shared_ptr<const OMClientMessageUp>& message) override {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
        changed_.notify_all();
    }
    void protobufConnectionDidDisconnectWithError(ProtobufConnection&,
                                                  const platform::Error& error) override {
        std::lock_guard lock(mutex_);
        errors_.push_back(error);
        changed_.notify_all();
    }

    // The first `count` messages, once they are there (fewer after the time-out).
    std::vector<std::shared_ptr<const OMClientMessageUp>> waitForMessages(
        std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        // A disconnect also wakes this wait, but the condition looks at messages only, so a
        // connection that ends early still costs the full time-out.
        changed_.wait_for(lock, timeout, [&] { return messages_.size() >= count; });
        return messages_;
    }
    // Gives the first error, or none after the time-out. Errors are kept, so a second call returns
    // the same one at once.
    std::optional<platform::Error> waitForClose(
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return !errors_.empty(); });
        return errors_.empty() ? std::nullopt : std::optional(errors_.front());
    }
    std::size_t closeCount() {
        std::lock_guard lock(mutex_);
        return errors_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<const OMClientMessageUp>> messages_;
    std::vector<platform::Error> errors_;
};

}  // namespace testpeer
