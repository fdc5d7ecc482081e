/*
 * Edits the own phone numbers on the server and mirrors accepted edits in the loaded profile.
 * Removing, choosing a default and validating supply two parts to the shared base: the message to
 * send, and the local change to make after it succeeds. Adding needs the server's answer to build
 * the phone, so it sends and applies the change itself.
 */
#include "core/handlers/PhoneHandlers.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/model/Phone.h"
#include "responses/Response.pb.h"

namespace {

// A null phone becomes an empty number, so the request is still built and sent.
std::string numberOf(const std::shared_ptr<Phone>& phone) {
    return phone ? phone->e164PhoneNumber() : std::string();
}

}  // namespace

std::shared_ptr<PhoneResult> AddPhoneHandler::handleOnSession(Session& session,
                                                              const AddPhoneRequest& request,
                                                              platform::Error* error) {
    auto answer =
        session.request(*RequestBuilder::addPhone(request.phoneNumber, request.countryCode),
                        OMResponseRoot::phoneAddedResponse(), error);
    // Stops before the profile is touched, so a failed add leaves no phone behind locally.
    if (!answer) {
        return nullptr;
    }
    auto phone = std::make_shared<Phone>();
    phone->setE164PhoneNumber(answer->e164PhoneNumber());
    phone->setValidable(answer->validable());
    phone->setRawPhoneNumber(request.phoneNumber);
    // The lambda shares ownership of the phone, keeping it alive until the main thread runs the
    // change. Without a loaded profile the change is skipped, but the result still carries the
    // phone.
    changeOwnProfile(profileService.get(),
                     [phone](UserProfile& profile) { profile.addPhone(phone); });
    auto result = std::make_shared<PhoneResult>();
    result->phone = phone;
    return result;
}

std::shared_ptr<const OMRequest> RemovePhoneHandler::protocolRequest(
    const RemovePhoneRequest& request) const {
    return RequestBuilder::removePhone(numberOf(request.phoneToRemove));
}

RemovePhoneHandler::ProfileChange RemovePhoneHandler::localChange(
    const RemovePhoneRequest& request) const {
    // The phone is captured by value because the change may run after the request object is gone.
    return [phone = request.phoneToRemove](UserProfile& profile) { profile.removePhone(phone); };
}

std::shared_ptr<const OMRequest> SetPhoneAsDefaultHandler::protocolRequest(
    const SetPhoneAsDefaultRequest& request) const {
    return RequestBuilder::setPhoneAsDefault(numberOf(request.phone));
}

SetPhoneAsDefaultHandler::ProfileChange SetPhoneAsDefaultHandler::localChange(
    const SetPhoneAsDefaultRequest& request) const {
    return [phone = request.phone](UserProfile& profile) { profile.setPhoneAsDefault(phone); };
}

std::shared_ptr<const OMRequest> ValidatePhoneHandler::protocolRequest(
    const ValidatePhoneRequest& request) const {
    return RequestBuilder::validatePhone(numberOf(request.phone), request.code);
}

ValidatePhoneHandler::ProfileChange ValidatePhoneHandler::localChange(
    const ValidatePhoneRequest& request) const {
    return [phone = request.phone](UserProfile& profile) {
        if (!phone) {
            return;
        }
        phone->validate();
        // Asked after validate() so that this phone counts. With two unvalidated phones,
        // validating the first makes it the default; validating the second leaves two validated,
        // so the default is not touched here.
        if (profile.hasOnlyOneValidatedPhone()) {
            profile.setPhoneAsDefault(phone);
        }
    };
}

void ResendValidationSmsHandler::handleOnSession(Session& session,
                                                 const ResendValidationSmsRequest& request,
                                                 platform::Error* error) {
    session.request(*RequestBuilder::resendValidationSms(request.phone), error);
}
