#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ValueResults.h"
#include "platform/error/Error.h"
#include "responses/Response.pb.h"

#include <memory>

// Whether an e-mail address is still free for a new account, asked without a log-in
// on a one-shot connection; a BooleanResult, NO when the answer leaves it out.
class CheckMailAvailabilityHandler final
    : public TwoWayHandler<CheckMailAvailabilityRequest, BooleanResult, HandlerSession::Anonymous> {
  protected:
    std::shared_ptr<BooleanResult> handleOnSession(Session& session,
                                                   const CheckMailAvailabilityRequest& request,
                                                   platform::Error* error) override;

  private:
    static std::shared_ptr<const OMCheckMailAvailabilityResponse> doCheck(
        Session& session, const CheckMailAvailabilityRequest& request, platform::Error* error);
};
