#pragma once

#include "platform/error/Error.h"
#include "toolkit/KTEvent.h"

#include <optional>

// The main connection has closed: without error when this side closed it.
class ConnectionClosedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ConnectionClosedMonitorEvent)

    ConnectionClosedMonitorEvent(std::optional<platform::Error> error, bool wasAuthenticated)
        : error(std::move(error)), wasAuthenticated(wasAuthenticated) {}

    std::optional<platform::Error> error;
    // A user was logged in when the connection closed.
    bool wasAuthenticated = false;
};
