/*
 * Shares the conference read-only and owns its list of guests. Each guest is type-erased, so a
 * follower must know the stored type to cast it back.
 */
#pragma once

#include "toolkit/KTEvent.h"

#include <any>
#include <memory>
#include <vector>

class Conference;

// A known event type that nothing sends yet.
class InvitationSentMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(InvitationSentMonitorEvent)

    InvitationSentMonitorEvent(std::shared_ptr<const Conference> conference,
                               std::vector<std::any> guests)
        : conference(std::move(conference)), guests(std::move(guests)) {}

    std::shared_ptr<const Conference> conference;
    std::vector<std::any> guests;
};
