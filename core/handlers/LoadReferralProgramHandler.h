/*
 * Fits a single request and its answer into TwoWayHandler: the session arrives as an argument of
 * `handleOnSession`, so the class opens none itself and declares no injected properties of its
 * own.
 */
#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/AccountResults.h"
#include "platform/error/Error.h"
#include "responses/Response.pb.h"

#include <memory>

// The referral programme's two counters of the logged-in user.
class LoadReferralProgramHandler final
    : public TwoWayHandler<LoadReferralProgramRequest, ReferralProgramResult> {
  protected:
    std::shared_ptr<ReferralProgramResult> handleOnSession(
        Session& session, const LoadReferralProgramRequest& request,
        platform::Error* error) override;
};
