#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/error/Error.h"

// Asks for a password-reset mail to the address, without a log-in, on a one-shot
// connection of its own; the acknowledgement ends it.
class ResetPasswordHandler final
    : public OneWayHandler<ResetPasswordRequest, HandlerSession::Anonymous> {
  protected:
    void handleOnSession(Session& session, const ResetPasswordRequest& request,
                         platform::Error* error) override;
};
