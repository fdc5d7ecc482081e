/*
 * Passes one result from the delivering thread to the waiting one, whichever comes first. Until a
 * wait has made the queue, a delivery parks its value in returnedValue_; from then on values go
 * through the queue, which the object keeps.
 */
#include "Media/api/PendingPeerOperation.h"

PendingPeerOperation::PendingPeerOperation(std::int32_t type, std::string peerId)
    : type_(type), peerId_(std::move(peerId)), identifier_(identifierForPeerId(peerId_, type_)) {}

std::string PendingPeerOperation::identifierForPeerId(const std::string& peerId,
                                                      std::int32_t type) {
    return peerId + std::to_string(type);
}

std::optional<PendingPeerOperation::Value> PendingPeerOperation::waitUntilTimeout(
    std::chrono::duration<double> timeout) {
    std::shared_ptr<KTBlockingQueue<Value>> queue;
    {
        std::lock_guard lock(mutex_);
        if (returnedValue_) {
            return std::exchange(returnedValue_, std::nullopt);
        }
        if (!blockingQueue_) {
            blockingQueue_ = std::make_shared<KTBlockingQueue<Value>>();
        }
        // The copied pointer lets the dequeue block outside the mutex, which a delivery must take
        // to reach the queue.
        queue = blockingQueue_;
    }
    return queue->dequeueObjectWithTimeout(timeout);
}

bool PendingPeerOperation::tryUnlockWithType(std::int32_t type, const std::string& peerId,
                                             Value value) {
    if (type != type_ || peerId != peerId_) {
        return false;
    }
    std::shared_ptr<KTBlockingQueue<Value>> queue;
    {
        std::lock_guard lock(mutex_);
        // A second delivery before any wait replaces the parked value.
        if (!blockingQueue_) {
            returnedValue_ = std::move(value);
            return true;
        }
        queue = blockingQueue_;
    }
    queue->queueObject(std::move(value));
    return true;
}
