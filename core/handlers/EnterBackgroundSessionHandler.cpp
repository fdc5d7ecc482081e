/*
 * Sends the device token and badge value in one request on the given session; a failure is
 * reported through the error slot alone.
 */
#include "core/handlers/EnterBackgroundSessionHandler.h"

#include "core/connection/requests/RequestBuilder.h"

void EnterBackgroundSessionHandler::handleOnSession(Session& session,
                                                    const EnterBackgroundSessionRequest& request,
                                                    platform::Error* error) {
    session.request(
        *RequestBuilder::enterBackgroundSessionForToken(request.deviceToken, request.badgeValue),
        error);
}
