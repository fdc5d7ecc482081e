/*
 * Sends one password-reset request carrying just the mail address; failure comes back through
 * `error`.
 */
#include "core/handlers/ResetPasswordHandler.h"

#include "core/connection/requests/RequestBuilder.h"

void ResetPasswordHandler::handleOnSession(Session& session, const ResetPasswordRequest& request,
                                           platform::Error* error) {
    session.request(*RequestBuilder::resetPassword(request.mail), error);
}
