/*
 * Carries both counts as they were passed in, without comparing them; a follower that computes a
 * share has to expect a total of 0.
 */
#pragma once

#include "toolkit/KTEvent.h"

#include <cstdint>

// Progress of a contact import, as the server reports it.
class ContactsSyncInProgressMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ContactsSyncInProgressMonitorEvent)

    ContactsSyncInProgressMonitorEvent(std::int64_t scannedContactsCount,
                                       std::int64_t totalContactsCount)
        : scannedContactsCount(scannedContactsCount), totalContactsCount(totalContactsCount) {}

    std::int64_t scannedContactsCount = 0;
    std::int64_t totalContactsCount = 0;
};
