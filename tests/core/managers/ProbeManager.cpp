#include "tests/core/managers/ProbeManager.h"

#include "core/connection/events/ConnectedMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"

namespace ombrel::testing {

std::vector<std::string> ProbeManager::followedEventTypes() const {
    std::vector<std::string> types = ManagerWithDelegates::followedEventTypes();
    types.emplace_back(ConnectedMonitorEvent::classEventType());
    types.emplace_back(ConnectionClosedMonitorEvent::classEventType());
    return types;
}

void ProbeManager::eventBus(KTEventBus& /*bus*/, const std::shared_ptr<const KTEvent>& event) {
    journal->add(name + ":" + std::string(event->eventType()));
}

void ProbeManager::handleOMPresenceUpdatedPushUp(const OMPresenceUpdatedPushUp& push) {
    const std::string what = name + ":presence " + std::to_string(push.timestamp());
    journal->add(what);
    notifyDelegates([&](ProbeManagerDelegate& delegate) { delegate.probeManagerHeard(what); });
}

void ProbeManager::handleOMUserStatusUpdatedPushUp(const OMUserStatusUpdatedPushUp& push) {
    const auto conference = KTGUID::guidWithData(push.conferenceId());
    journal->add(name + ":status " + (conference ? conference->string() : std::string("none")));
}

void ProbeManager::declarePushHandlers() {
    handles(&ProbeManager::handleOMPresenceUpdatedPushUp);
    handles(&ProbeManager::handleOMUserStatusUpdatedPushUp);
}

}  // namespace ombrel::testing
