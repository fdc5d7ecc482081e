#include "platform/runloop/MainQueue.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace platform {
namespace {

struct MainQueueSlot {
    std::mutex mutex;
    std::shared_ptr<MainQueue> queue;
};

MainQueueSlot& slot() {
    static MainQueueSlot instance;
    return instance;
}

}  // namespace

std::shared_ptr<MainQueue> MainQueue::main() {
    MainQueueSlot& current = slot();
    std::lock_guard lock(current.mutex);
    if (!current.queue) {
        throw std::logic_error("No main queue is installed: call MainQueue::setMain first");
    }
    return current.queue;
}

std::shared_ptr<MainQueue> MainQueue::installed() {
    MainQueueSlot& current = slot();
    std::lock_guard lock(current.mutex);
    return current.queue;
}

std::shared_ptr<MainQueue> MainQueue::setMain(std::shared_ptr<MainQueue> queue) {
    MainQueueSlot& current = slot();
    std::lock_guard lock(current.mutex);
    // The caller drops the previous queue, outside the lock, so the destructors of
    // its pending jobs may reach the main queue.
    return std::exchange(current.queue, std::move(queue));
}

}  // namespace platform
