/*
 * Sorts queue requests by name: two names get queues on one shared thread, any other goes to the
 * library's factory with its priority.
 */
#include "platform/webrtc/EngineTaskQueueFactory.h"

#include "api/task_queue/default_task_queue_factory.h"

namespace platform::webrtc {

EngineTaskQueueFactory::EngineTaskQueueFactory()
    : library_(::webrtc::CreateDefaultTaskQueueFactory()) {}

std::unique_ptr<::webrtc::TaskQueueBase, ::webrtc::TaskQueueDeleter>
EngineTaskQueueFactory::CreateTaskQueue(absl::string_view name, Priority priority) const {
    if (name != absl::string_view(kEncoderQueueName) &&
        name != absl::string_view(kLowPriorityQueueName)) {
        return library_->CreateTaskQueue(name, priority);
    }
    // Queues may be requested from several threads, and the lock ensures that only one shared
    // thread is started.
    std::lock_guard lock(mutex_);
    if (!encoders_) {
        encoders_ = SharedTaskThread::Start(kEncoderThreadName);
    }
    return encoders_->CreateQueue();
}

}  // namespace platform::webrtc
