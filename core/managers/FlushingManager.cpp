/*
 * Adds the connection-closed event to the types the base manager follows and, when it arrives,
 * flushes the repositories the derived class names, once the base class has handled the event.
 */
#include "core/managers/FlushingManager.h"

#include "core/connection/events/ConnectionClosedMonitorEvent.h"

std::vector<std::string> FlushingManager::followedEventTypes() const {
    std::vector<std::string> types = BaseManager::followedEventTypes();
    types.emplace_back(ConnectionClosedMonitorEvent::classEventType());
    return types;
}

void FlushingManager::eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) {
    BaseManager::eventBus(bus, event);
    if (event->eventType() != ConnectionClosedMonitorEvent::classEventType()) {
        return;
    }
    for (const auto& repository : flushedRepositories()) {
        // A repository pointer that was not set is skipped.
        if (repository) {
            repository->flush();
        }
    }
}
