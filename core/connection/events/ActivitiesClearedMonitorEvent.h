#pragma once

#include "toolkit/KTEvent.h"

// The server accepted the clearing of the user's activities.
class ActivitiesClearedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ActivitiesClearedMonitorEvent)
};
