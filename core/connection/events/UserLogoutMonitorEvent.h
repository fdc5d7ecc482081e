#pragma once

#include "toolkit/KTEvent.h"

// The user logged out with a presence update: the update succeeded and the main
// connection has been ended.
class UserLogoutMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(UserLogoutMonitorEvent)
};
