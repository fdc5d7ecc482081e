/*
 * Builds one request from the social access token and its redirect URI and sends it on the given
 * session, with failure left in `error`.
 */
#include "core/handlers/SendExternalAccessTokenHandler.h"

#include "core/connection/requests/RequestBuilder.h"

void SendExternalAccessTokenHandler::handleOnSession(Session& session,
                                                     const SendExternalAccessTokenRequest& request,
                                                     platform::Error* error) {
    session.request(
        *RequestBuilder::sendExternalAccessToken(request.accessToken, request.redirectUri), error);
}
