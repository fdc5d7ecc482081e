#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/error/Error.h"

// Asks for the account-activation mail again, without a log-in, on a one-shot
// connection of its own; the acknowledgement ends it.
class ResendActivationMailHandler final
    : public OneWayHandler<ResendActivationMailRequest, HandlerSession::Anonymous> {
  protected:
    void handleOnSession(Session& session, const ResendActivationMailRequest& request,
                         platform::Error* error) override;
};
