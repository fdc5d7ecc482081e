#pragma once

#include "api/task_queue/task_queue_factory.h"
#include "platform/webrtc/SharedTaskThread.h"

#include <memory>
#include <mutex>

namespace platform::webrtc {

// The task queues of one factory's engine. Every sending stream asks for an encoder
// queue of its own, and each would be a thread that wakes every 10 ms for the same
// captured block; here they share one thread, made with the first of them. The voice
// engine's low-priority queue (echo-canceller dumps, which nothing starts) idles there
// too rather than on a thread of its own. The other queues are the library's own.
class EngineTaskQueueFactory final : public ::webrtc::TaskQueueFactory {
  public:
    // The library's name of a stream's encoder queue.
    static constexpr const char* kEncoderQueueName = "AudioEncoder";
    static constexpr const char* kLowPriorityQueueName = "rtc-low-prio";
    static constexpr const char* kEncoderThreadName = "ombrel-rtc-enc";

    EngineTaskQueueFactory();

    std::unique_ptr<::webrtc::TaskQueueBase, ::webrtc::TaskQueueDeleter> CreateTaskQueue(
        absl::string_view name, Priority priority) const override;

  private:
    std::unique_ptr<::webrtc::TaskQueueFactory> library_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<SharedTaskThread> encoders_;
};

}  // namespace platform::webrtc
