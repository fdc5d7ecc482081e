#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ValueResults.h"
#include "platform/error/Error.h"

#include <memory>

// Creates an account without a log-in, on a one-shot connection of its own. The
// server's acknowledgement is the only sign of success: a BooleanResult, YES.
class CreateAccountHandler final
    : public TwoWayHandler<CreateAccountRequest, BooleanResult, HandlerSession::Anonymous> {
  protected:
    std::shared_ptr<BooleanResult> handleOnSession(Session& session,
                                                   const CreateAccountRequest& request,
                                                   platform::Error* error) override;

  private:
    static void doRegister(Session& session, const CreateAccountRequest& request,
                           platform::Error* error);
};
