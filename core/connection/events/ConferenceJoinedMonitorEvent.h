#pragma once

#include "toolkit/KTEvent.h"

#include <memory>

class Conference;

// A known event type that nothing sends yet.
class ConferenceJoinedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ConferenceJoinedMonitorEvent)

    explicit ConferenceJoinedMonitorEvent(std::shared_ptr<const Conference> conference)
        : conference(std::move(conference)) {}

    std::shared_ptr<const Conference> conference;
};
