/*
 * Fills in the steps that the shared log-in base leaves open for an external network: sending the
 * log-in, naming the network, and cleaning up afterwards.
 */
#include "core/handlers/ExternalLoginHandler.h"

#include "core/connection/requests/RequestBuilder.h"

std::shared_ptr<const OMLoggedInResponse> ExternalLoginHandler::doLogin(
    Session& session, const ExternalLoginRequest& request, platform::Error* error) {
    // Passes the external log-in's own timeout, since the answer waits on the user.
    return session.request(*RequestBuilder::externalLoginOnNetwork(
                               request.externalNetwork, request.pushToken, request.deviceIdentifier,
                               request.locale, request.timezone),
                           OMResponseRoot::loggedInResponse(), loginSettings->externalLoginTimeout,
                           error);
}

// The network is taken from the request; the answer is not consulted.
std::int32_t ExternalLoginHandler::networkOf(const ExternalLoginRequest& request,
                                             const OMLoggedInResponse& /*answer*/) const {
    return request.externalNetwork;
}

void ExternalLoginHandler::logInEnded() {
    cookieStore->deleteAllCookies();
    userDefaults->synchronize(nullptr);
}
