/*
 * Carries the invitation as a shared pointer to const, so followers share one object and cannot
 * change it through the event.
 */
#pragma once

#include "toolkit/KTEvent.h"

#include <memory>

class ReceivedContactEvent;

// A known event type that nothing sends yet.
class ContactInvitationMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ContactInvitationMonitorEvent)

    explicit ContactInvitationMonitorEvent(std::shared_ptr<const ReceivedContactEvent> invitation)
        : invitationReceived(std::move(invitation)) {}

    std::shared_ptr<const ReceivedContactEvent> invitationReceived;
};
