/*
 * Carries the user id and session token of the log-in to the followers, as copies held by the
 * event.
 */
#pragma once

#include "toolkit/KTEvent.h"
#include "toolkit/KTGUID.h"

// A log-in succeeded.
class AuthenticatedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(AuthenticatedMonitorEvent)

    AuthenticatedMonitorEvent(KTGUID userId, KTGUID sessionToken)
        : userId(userId), sessionToken(sessionToken) {}

    KTGUID userId;
    KTGUID sessionToken;
};
