/*
 * Tells followers which host and port are being tried, in copies that do not depend on the
 * publisher's configuration.
 */
#pragma once

#include "toolkit/KTEvent.h"

#include <cstdint>
#include <string>

// The main connection starts to connect.
class ConnectingMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ConnectingMonitorEvent)

    ConnectingMonitorEvent(std::string serverHost, std::int32_t serverPort)
        : serverHost(std::move(serverHost)), serverPort(serverPort) {}

    std::string serverHost;
    std::int32_t serverPort = 0;
};
