/*
 * Sends the device token on the main session to refresh the background session; failures reach the
 * caller's error.
 */
#include "core/handlers/RefreshBackgroundSessionHandler.h"

#include "core/connection/requests/RequestBuilder.h"

void RefreshBackgroundSessionHandler::handleOnSession(
    Session& session, const RefreshBackgroundSessionRequest& request, platform::Error* error) {
    session.request(*RequestBuilder::refreshBackgroundSessionForToken(request.deviceToken), error);
}
