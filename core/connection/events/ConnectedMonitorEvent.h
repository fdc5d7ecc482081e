#pragma once

#include "toolkit/KTEvent.h"

#include <string>

// The main connection is up.
class ConnectedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ConnectedMonitorEvent)

    // Never filled by its publisher.
    std::string socketip;
};
