#pragma once

// The handlers of the own phone numbers: add (answering the new number), remove,
// make default, validate with the SMS code, and send that code again. All on the
// main session; the first four change the own profile once the server has accepted
// the request.

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/OwnProfileChangeHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"
#include "core/services/ProfileService.h"
#include "platform/di/Injections.h"

class AddPhoneHandler final : public TwoWayHandler<AddPhoneRequest, PhoneResult> {
  public:
    static void declareInjections(platform::di::Injections<AddPhoneHandler>& in) {
        in.inherit<TwoWayHandler<AddPhoneRequest, PhoneResult>>();
        in.property("profileService", &AddPhoneHandler::profileService);
    }

    std::shared_ptr<ProfileService> profileService;

  protected:
    // The new phone: the server's E.164 form and whether it can be validated, the
    // number as typed, neither validated nor the default.
    std::shared_ptr<PhoneResult> handleOnSession(Session& session, const AddPhoneRequest& request,
                                                 platform::Error* error) override;
};

class RemovePhoneHandler final : public OwnProfileChangeHandler<RemovePhoneRequest> {
  protected:
    std::shared_ptr<const OMRequest> protocolRequest(
        const RemovePhoneRequest& request) const override;
    ProfileChange localChange(const RemovePhoneRequest& request) const override;
};

class SetPhoneAsDefaultHandler final : public OwnProfileChangeHandler<SetPhoneAsDefaultRequest> {
  protected:
    std::shared_ptr<const OMRequest> protocolRequest(
        const SetPhoneAsDefaultRequest& request) const override;
    ProfileChange localChange(const SetPhoneAsDefaultRequest& request) const override;
};

// Validates the phone; when it is then the profile's only validated phone, it
// becomes the default.
class ValidatePhoneHandler final : public OwnProfileChangeHandler<ValidatePhoneRequest> {
  protected:
    std::shared_ptr<const OMRequest> protocolRequest(
        const ValidatePhoneRequest& request) const override;
    ProfileChange localChange(const ValidatePhoneRequest& request) const override;
};

class ResendValidationSmsHandler final : public OneWayHandler<ResendValidationSmsRequest> {
  protected:
    void handleOnSession(Session& session, const ResendValidationSmsRequest& request,
                         platform::Error* error) override;
};
