#pragma once

#include "toolkit/KTEvent.h"
#include "toolkit/KTGUID.h"

#include <string>

// A known event type that nothing sends yet.
class ContactInvitedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ContactInvitedMonitorEvent)

    ContactInvitedMonitorEvent(KTGUID contactId, std::string contactMail)
        : contactId(contactId), contactMail(std::move(contactMail)) {}

    KTGUID contactId;
    std::string contactMail;
};
