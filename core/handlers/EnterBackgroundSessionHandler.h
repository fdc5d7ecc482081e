#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/error/Error.h"

// Enters the background session of a push device token, with its badge value.
class EnterBackgroundSessionHandler final
    : public OneWayHandler<EnterBackgroundSessionRequest, HandlerSession::Main> {
  protected:
    void handleOnSession(Session& session, const EnterBackgroundSessionRequest& request,
                         platform::Error* error) override;
};
