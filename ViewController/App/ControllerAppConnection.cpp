/*
 * Forwards each call to the one controller given at construction, with no state, check or change
 * of thread of its own.
 */
#include "ViewController/App/ControllerAppConnection.h"

#include "core/connection-control/ConnectionController.h"

// The controller must not be null, since every method dereferences it untested.
ControllerAppConnection::ControllerAppConnection(std::shared_ptr<ConnectionController> controller)
    : controller_(std::move(controller)) {}

void ControllerAppConnection::setBackgroundReconnectionDelegate(
    std::weak_ptr<ConnectionDelegate> delegate) {
    controller_->setBackgroundReconnectionDelegate(std::move(delegate));
}

std::optional<std::string> ControllerAppConnection::currentInterface() const {
    return controller_->currentInterface();
}

void ControllerAppConnection::logoutWithoutPresence() {
    controller_->logoutWithoutPresence();
}

bool ControllerAppConnection::reconnectFromSessionWithDelegate(
    std::weak_ptr<ConnectionDelegate> delegate) {
    return controller_->reconnectFromSessionWithDelegate(std::move(delegate));
}

void ControllerAppConnection::syncLogout() {
    // Runs on the caller's thread, so the main thread stays responsive only if the call goes
    // through a background queue.
    controller_->syncLogout();
}
