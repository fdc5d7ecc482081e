/*
 * Sends the account's details as one request on the session it is handed, and answers true when
 * that leaves no error. The private step returns nothing, so the error slot alone carries a
 * failure back to the method that builds the answer.
 */
#include "core/handlers/CreateAccountHandler.h"

#include "core/connection/requests/RequestBuilder.h"

std::shared_ptr<BooleanResult> CreateAccountHandler::handleOnSession(
    Session& session, const CreateAccountRequest& request, platform::Error* error) {
    doRegister(session, request, error);
    // Must be read before the answer is made, or a refused registration would come back as true.
    if (platform::isSet(error)) {
        return nullptr;
    }
    return BooleanResult::booleanResultWithValue(true);
}

void CreateAccountHandler::doRegister(Session& session, const CreateAccountRequest& request,
                                      platform::Error* error) {
    // The password is the digest the sign-up screen made, sent unchanged.
    session.request(*RequestBuilder::createAccount(
                        request.mail, request.password, request.firstName, request.lastName,
                        request.nickName, request.country, request.city, request.company,
                        request.jobTitle, request.locale, request.timezone),
                    error);
}
