#pragma once

#include "core/managers/BaseManager.h"
#include "pushes/PushUp.om.h"

// Relays the server's demand for an external-network authentication to the
// authentication services, as an event on the bus.
class LoginManager : public BaseManager {
  public:
    void handleOMExternalAuthenticationRequiredPushUp(
        const OMExternalAuthenticationRequiredPushUp& push);

  protected:
    void declarePushHandlers() override;
};
