/*
 * Publishes an event for each stage of the main connection and keeps its role entry in step with
 * it. The role is recorded before the connection opens; both kinds of close meet in publishClosed,
 * which removes it, publishes the event and clears the session token.
 */
#include "core/connection/sessions/MainClientLifecycleDelegate.h"

#include "core/connection/events/ConnectedMonitorEvent.h"
#include "core/connection/events/ConnectingMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/events/ConnectionClosingMonitorEvent.h"

// The event bus is required, as it is used without a check; the session holder and the role
// registry may be null.
MainClientLifecycleDelegate::MainClientLifecycleDelegate(
    std::shared_ptr<KTEventBus> eventBus, std::shared_ptr<UserSessionHolder> userSessionHolder,
    std::shared_ptr<ConnectionRoleRegistry> connectionRoles)
    : eventBus_(std::move(eventBus)),
      userSessionHolder_(std::move(userSessionHolder)),
      role_(std::move(connectionRoles)) {}

void MainClientLifecycleDelegate::clientWillOpenConnection(std::uint64_t connectionId) {
    role_.recordMain(connectionId);
}

void MainClientLifecycleDelegate::clientDidBeginConnectingToEndPoint(const KTIPEndPoint& endPoint) {
    eventBus_->publishEvent(
        std::make_shared<const ConnectingMonitorEvent>(endPoint.host(), endPoint.port()));
}

void MainClientLifecycleDelegate::clientDidConnect() {
    eventBus_->publishEvent(std::make_shared<const ConnectedMonitorEvent>());
}

void MainClientLifecycleDelegate::clientDidBeginClosingConnection() {
    eventBus_->publishEvent(std::make_shared<const ConnectionClosingMonitorEvent>());
}

void MainClientLifecycleDelegate::clientDidCloseConnection() {
    publishClosed(std::nullopt);
}

void MainClientLifecycleDelegate::clientDidCloseOnError(const platform::Error& error) {
    publishClosed(error);
}

// A plain close arrives with no error, a close by failure with its cause. The role is dropped
// first, so whoever handles the event no longer finds this connection registered as the main one.
void MainClientLifecycleDelegate::publishClosed(std::optional<platform::Error> error) {
    role_.forget();
    // Taken before any follower of the event clears the user id.
    const bool wasAuthenticated = userSessionHolder_ && userSessionHolder_->isConnected();
    eventBus_->publishEvent(
        std::make_shared<const ConnectionClosedMonitorEvent>(std::move(error), wasAuthenticated));
    // Cleared only after publishEvent has returned, and for both kinds of close. Without a holder
    // the event reports an unauthenticated connection and no token is touched.
    if (userSessionHolder_) {
        userSessionHolder_->setSessionToken(std::nullopt);
    }
}
