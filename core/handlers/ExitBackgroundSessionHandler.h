/*
 * Declares a one-way handler that picks the main session by its template argument, so the base
 * opens the session before handleOnSession runs.
 */
#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/error/Error.h"

// Leaves the background session of a push device token.
class ExitBackgroundSessionHandler final
    : public OneWayHandler<ExitBackgroundSessionRequest, HandlerSession::Main> {
  protected:
    void handleOnSession(Session& session, const ExitBackgroundSessionRequest& request,
                         platform::Error* error) override;
};
