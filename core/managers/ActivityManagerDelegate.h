#pragma once

#include "toolkit/KTGUID.h"

#include <memory>

class ActiveConferenceActivity;

// What the activity manager tells its observers, on the main thread.
class ActivityManagerDelegate {
  public:
    virtual ~ActivityManagerDelegate() = default;

    // The conference was destroyed.
    virtual void activeActivityDidEnded(const KTGUID& conferenceId) = 0;
    // The user declined the conference on one of their devices.
    virtual void activeActivityDidOwnDeclined(const KTGUID& conferenceId) = 0;
    // The user joined the conference on one of their devices.
    virtual void activeActivityDidOwnJoined(const KTGUID& conferenceId) = 0;
    // Declared for the screens; the manager never calls it.
    virtual void updateActivityStatus(
        const std::shared_ptr<ActiveConferenceActivity>& /*activity*/) {}
};
