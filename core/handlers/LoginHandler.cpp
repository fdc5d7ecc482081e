/*
 * Fills in the credential steps of the shared log-in: the request is built from login and
 * password, its answer is handed back unconverted, and only the login, not the password, goes to
 * the session holder.
 */
#include "core/handlers/LoginHandler.h"

#include "core/connection/requests/RequestBuilder.h"

std::shared_ptr<const OMLoggedInResponse> LoginHandler::doLogin(Session& session,
                                                                const LoginRequest& request,
                                                                platform::Error* error) {
    return session.request(
        *RequestBuilder::login(request.login, request.password, request.pushToken,
                               request.deviceIdentifier, request.locale, request.timezone),
        OMResponseRoot::loggedInResponse(), error);
}

// The answer's own network is deliberately not consulted; LoginWithTokenHandler, in contrast,
// converts it.
std::int32_t LoginHandler::networkOf(const LoginRequest& /*request*/,
                                     const OMLoggedInResponse& /*answer*/) const {
    return 0;
}

void LoginHandler::keepInSessionHolder(const LoginRequest& request) {
    sessionHolder->setLogin(request.login);
}
