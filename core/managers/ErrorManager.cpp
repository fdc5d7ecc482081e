/*
 * Asks for a background reconnection when an authenticated main connection is lost, and logs error
 * pushes without acting on them. The loss arrives in eventBus as a bus event, whose type
 * followedEventTypes adds to the base class's list. The object that reconnects is looked up when
 * the container awakens the manager.
 */
#include "core/managers/ErrorManager.h"

#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "platform/log/Log.h"

namespace {

constexpr std::string_view kTag = "ErrorManager";

}  // namespace

void ErrorManager::awakeFromContainer(platform::di::Container& container) {
    // A controller set beforehand is kept, and nothing is looked up when the interface is not
    // registered. The pointer may therefore stay null, which is why eventBus tests it.
    if (!connectionController && container.isRegistered<BackgroundReconnecting>()) {
        connectionController = container.object<BackgroundReconnecting>();
    }
    BaseManager::awakeFromContainer();
}

void ErrorManager::declarePushHandlers() {
    handles(&ErrorManager::handleOMErrorPushUp);
}

std::vector<std::string> ErrorManager::followedEventTypes() const {
    std::vector<std::string> types = BaseManager::followedEventTypes();
    types.emplace_back(ConnectionClosedMonitorEvent::classEventType());
    return types;
}

void ErrorManager::eventBus(KTEventBus& /*bus*/, const std::shared_ptr<const KTEvent>& event) {
    const auto* closed = dynamic_cast<const ConnectionClosedMonitorEvent*>(event.get());
    // A connection closed in order, or while nobody was logged in, is not a loss.
    if (closed == nullptr || !closed->error || !closed->wasAuthenticated) {
        return;
    }
    platform::log::warning(kTag, "TCP socket (Session) closed with error, reconnecting : " +
                                     closed->error->description);
    if (connectionController) {
        connectionController->tryBackgroundReconnection();
    }
}

void ErrorManager::handleOMErrorPushUp(const OMErrorPushUp& /*push*/) {
    platform::log::info(kTag, "Error push received");
}
