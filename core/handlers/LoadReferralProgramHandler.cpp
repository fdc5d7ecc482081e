/*
 * Sends the referral request on the given session and copies the two counters from the answer into
 * a new result; without an answer it returns null, with `error` as the request left it.
 */
#include "core/handlers/LoadReferralProgramHandler.h"

#include "core/connection/requests/RequestBuilder.h"

std::shared_ptr<ReferralProgramResult> LoadReferralProgramHandler::handleOnSession(
    Session& session, const LoadReferralProgramRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadReferralProgram(),
                                  OMResponseRoot::referralProgramLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<ReferralProgramResult>();
    result->sentInvitations = answer->sentInvitations();
    result->qualifiedInvitations = answer->qualifiedInvitations();
    return result;
}
