/*
 * Asks the server about one address and wraps the flag of its answer in a BooleanResult.
 */
#include "core/handlers/CheckMailAvailabilityHandler.h"

#include "core/connection/requests/RequestBuilder.h"

std::shared_ptr<BooleanResult> CheckMailAvailabilityHandler::handleOnSession(
    Session& session, const CheckMailAvailabilityRequest& request, platform::Error* error) {
    std::shared_ptr<const OMCheckMailAvailabilityResponse> answer =
        doCheck(session, request, error);
    // Null means the question failed, with the reason left to the request's error; it must not be
    // confused with a NO, which is an answer.
    if (!answer) {
        return nullptr;
    }
    return BooleanResult::booleanResultWithValue(answer->mailAvailable());
}

std::shared_ptr<const OMCheckMailAvailabilityResponse> CheckMailAvailabilityHandler::doCheck(
    Session& session, const CheckMailAvailabilityRequest& request, platform::Error* error) {
    return session.request(*RequestBuilder::checkMail(request.mail),
                           OMResponseRoot::checkMailAvailabilityResponse(), error);
}
