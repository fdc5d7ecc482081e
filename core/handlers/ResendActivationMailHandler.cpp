/*
 * Sends one request to mail the activation message again to the request's address; failure is
 * reported through `error`.
 */
#include "core/handlers/ResendActivationMailHandler.h"

#include "core/connection/requests/RequestBuilder.h"

void ResendActivationMailHandler::handleOnSession(Session& session,
                                                  const ResendActivationMailRequest& request,
                                                  platform::Error* error) {
    session.request(*RequestBuilder::resendActivationMail(request.mail), error);
}
