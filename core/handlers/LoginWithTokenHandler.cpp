/*
 * Fills in the token steps of the shared log-in: the token is sent in its binary form, while the
 * session holder is given the same token as it stands in the request.
 */
#include "core/handlers/LoginWithTokenHandler.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/services/AuthenticationTypeConverter.h"
#include "toolkit/KTGUID.h"

std::shared_ptr<const OMLoggedInResponse> LoginWithTokenHandler::doLogin(
    Session& session, const LoginWithTokenRequest& request, platform::Error* error) {
    return session.request(*RequestBuilder::loginWithSessionToken(
                               KTGUID::dataWithGUID(request.sessionToken), request.pushToken,
                               request.deviceIdentifier, request.locale, request.timezone),
                           OMResponseRoot::loggedInResponse(), error);
}

// The request names no network that is used here, so the value can be told only once the answer
// has arrived.
std::int32_t LoginWithTokenHandler::networkOf(const LoginWithTokenRequest& /*request*/,
                                              const OMLoggedInResponse& answer) const {
    return AuthenticationTypeConverter::authenticationTypeFromProtocolNetwork(answer.network());
}

void LoginWithTokenHandler::keepInSessionHolder(const LoginWithTokenRequest& request) {
    sessionHolder->setSessionToken(request.sessionToken);
}
