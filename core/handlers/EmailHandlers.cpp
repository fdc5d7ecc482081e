/*
 * Each of the first three handlers supplies two halves of a profile change: the request for the
 * server, and a function that makes the same change on the local profile. Sending the validation
 * mail again has no local half and goes straight out on the session.
 */
#include "core/handlers/EmailHandlers.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/model/Email.h"

namespace {

// A null e-mail gives an empty address, so the request is built without a dereference of null.
std::string addressOf(const std::shared_ptr<Email>& email) {
    return email ? email->email() : std::string();
}

}  // namespace

std::shared_ptr<const OMRequest> AddEmailHandler::protocolRequest(
    const AddEmailRequest& request) const {
    return RequestBuilder::addEmail(request.email);
}

AddEmailHandler::ProfileChange AddEmailHandler::localChange(const AddEmailRequest& request) const {
    // The address is captured by value, so the function does not depend on the request still being
    // there when it runs.
    return [address = request.email](UserProfile& profile) {
        profile.addEmail(Email::withAddress(address));
    };
}

std::shared_ptr<const OMRequest> RemoveEmailHandler::protocolRequest(
    const RemoveEmailRequest& request) const {
    return RequestBuilder::removeEmail(addressOf(request.emailToRemove));
}

RemoveEmailHandler::ProfileChange RemoveEmailHandler::localChange(
    const RemoveEmailRequest& request) const {
    // The capture shares ownership of the e-mail object, which keeps it alive until the change is
    // applied.
    return [email = request.emailToRemove](UserProfile& profile) { profile.removeEmail(email); };
}

std::shared_ptr<const OMRequest> SetEmailAsDefaultHandler::protocolRequest(
    const SetEmailAsDefaultRequest& request) const {
    return RequestBuilder::setEmailAsDefault(addressOf(request.email));
}

SetEmailAsDefaultHandler::ProfileChange SetEmailAsDefaultHandler::localChange(
    const SetEmailAsDefaultRequest& request) const {
    return [email = request.email](UserProfile& profile) { profile.setEmailAsDefault(email); };
}

void ResendValidationEmailHandler::handleOnSession(Session& session,
                                                   const ResendValidationEmailRequest& request,
                                                   platform::Error* error) {
    session.request(*RequestBuilder::resendValidationEmail(request.email), error);
}
