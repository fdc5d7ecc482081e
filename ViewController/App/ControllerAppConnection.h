/*
 * Adapts the connection controller to the AppConnection interface, so that the application
 * delegate depends on that interface alone.
 */
#pragma once

#include "ViewController/App/AppConnection.h"

#include <memory>

class ConnectionController;

// The application's connection: the shared connection controller.
class ControllerAppConnection final : public AppConnection {
  public:
    explicit ControllerAppConnection(std::shared_ptr<ConnectionController> controller);

    void setBackgroundReconnectionDelegate(std::weak_ptr<ConnectionDelegate> delegate) override;
    std::optional<std::string> currentInterface() const override;
    void logoutWithoutPresence() override;
    bool reconnectFromSessionWithDelegate(std::weak_ptr<ConnectionDelegate> delegate) override;
    void syncLogout() override;

  private:
    // Shared ownership keeps the controller alive at least as long as this adapter.
    std::shared_ptr<ConnectionController> controller_;
};
