#pragma once

#include "toolkit/KTEvent.h"

// This side starts to close the main connection.
class ConnectionClosingMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ConnectionClosingMonitorEvent)
};
