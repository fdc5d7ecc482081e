/*
 * Sends the old password and the wanted one, in that order, in a single change request; failure
 * lands in `error`.
 */
#include "core/handlers/UpdatePasswordHandler.h"

#include "core/connection/requests/RequestBuilder.h"

void UpdatePasswordHandler::handleOnSession(Session& session, const UpdatePasswordRequest& request,
                                            platform::Error* error) {
    session.request(*RequestBuilder::changePassword(request.oldPassword, request.wantedPassword),
                    error);
}
