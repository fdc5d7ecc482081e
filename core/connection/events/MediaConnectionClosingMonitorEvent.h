#pragma once

#include "toolkit/KTEvent.h"
#include "toolkit/KTGUID.h"

// This side starts to close a conference's connection. A known event type that
// nothing sends yet.
class MediaConnectionClosingMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(MediaConnectionClosingMonitorEvent)

    explicit MediaConnectionClosingMonitorEvent(KTGUID conferenceId) : conferenceId(conferenceId) {}

    KTGUID conferenceId;
};
