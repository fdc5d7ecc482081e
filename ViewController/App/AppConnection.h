#pragma once

#include <memory>
#include <optional>
#include <string>

class ConnectionDelegate;

// What the application asks of the connection controller. The controller serves it
// through ControllerAppConnection; the interface checks' tests name an interface
// through a connection of their own.
class AppConnection {
  public:
    virtual ~AppConnection() = default;
    virtual void setBackgroundReconnectionDelegate(std::weak_ptr<ConnectionDelegate> delegate) = 0;
    // The network interface of the session connection; none while unknown.
    virtual std::optional<std::string> currentInterface() const = 0;
    virtual void logoutWithoutPresence() = 0;
    virtual bool reconnectFromSessionWithDelegate(std::weak_ptr<ConnectionDelegate> delegate) = 0;
    // Waits for the server's acknowledgement: never on the main thread.
    virtual void syncLogout() = 0;
};
