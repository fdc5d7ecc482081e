#pragma once

#include "toolkit/KTEvent.h"

// An automatic log-out. Kept as a known event type; no part of the client sends it yet.
class AutoLogoutMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(AutoLogoutMonitorEvent)
};
