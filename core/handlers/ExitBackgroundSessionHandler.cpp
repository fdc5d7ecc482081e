/*
 * Sends the exit request for the given device token, passing the caller's error slot on so that a
 * failure reaches the caller directly.
 */
#include "core/handlers/ExitBackgroundSessionHandler.h"

#include "core/connection/requests/RequestBuilder.h"

void ExitBackgroundSessionHandler::handleOnSession(Session& session,
                                                   const ExitBackgroundSessionRequest& request,
                                                   platform::Error* error) {
    session.request(*RequestBuilder::exitBackgroundSessionForToken(request.deviceToken), error);
}
