#pragma once

#include "toolkit/KTEvent.h"

// The server accepted the clearing of the user's events.
class EventsClearedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(EventsClearedMonitorEvent)
};
