#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ValueResults.h"
#include "platform/error/Error.h"

#include <memory>

// The protocol-version check that every log-in runs first, on a one-shot connection
// to the default session server. The answer names the session server that the main
// connection goes to; a BooleanResult, YES when it named a usable one, which is then
// the session store's server host. Anything else (no address, an empty or malformed
// one) answers NO and leaves the store's host as it was.
class CheckProtocolVersionHandler final
    : public TwoWayHandler<CheckProtocolVersionRequest, BooleanResult, HandlerSession::Anonymous> {
  protected:
    std::shared_ptr<BooleanResult> handleOnSession(Session& session,
                                                   const CheckProtocolVersionRequest& request,
                                                   platform::Error* error) override;
};
