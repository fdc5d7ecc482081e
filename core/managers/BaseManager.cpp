/*
 * Connects a manager to the push aggregator and the event bus at its set-up, and takes it off the
 * bus when it is destroyed.
 */
#include "core/managers/BaseManager.h"

#include <algorithm>

BaseManager::~BaseManager() {
    unregisterFromEventBus();
}

void BaseManager::awakeFromContainer() {
    declarePushHandlers();
    if (aggregator) {
        aggregator->subscribe(shared_from_this());
    }
    registerAtEventBus();
}

void BaseManager::eventBus(KTEventBus& /*eventBus*/,
                           const std::shared_ptr<const KTEvent>& /*event*/) {}

void BaseManager::registerAtEventBus() {
    if (!bus) {
        return;
    }
    if (!follower_) {
        // One forwarder for all the types: the main queue keeps the bus's order.
        follower_ = std::make_shared<MainQueueEventFollower>(weak_from_this());
    }
    for (std::string& type : followedEventTypes()) {
        bus->addListener(follower_, type);
        if (std::find(followedTypes_.begin(), followedTypes_.end(), type) == followedTypes_.end()) {
            followedTypes_.push_back(std::move(type));
        }
    }
}

void BaseManager::unregisterFromEventBus() {
    if (!bus || !follower_) {
        return;
    }
    // Works from the recorded types because the destructor calls this: there, the virtual
    // followedEventTypes would resolve to the base's empty list and leave the subclass's types
    // registered.
    for (const std::string& type : followedTypes_) {
        bus->removeListener(follower_.get(), type);
    }
    followedTypes_.clear();
}
