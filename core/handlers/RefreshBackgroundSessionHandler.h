#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/error/Error.h"

// Refreshes the background session of a push device token, on a one-shot
// connection to the session server of the version check.
class RefreshBackgroundSessionHandler final
    : public OneWayHandler<RefreshBackgroundSessionRequest, HandlerSession::Background> {
  protected:
    void handleOnSession(Session& session, const RefreshBackgroundSessionRequest& request,
                         platform::Error* error) override;
};
