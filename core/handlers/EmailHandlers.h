#pragma once

// The handlers of the own e-mail addresses: add, remove, make default, and send
// the validation mail again. All on the main session; the first three change the
// own profile once the server has acknowledged them.

#include "core/handlers/OneWayHandler.h"
#include "core/handlers/OwnProfileChangeHandler.h"
#include "core/requests/ProfileRequests.h"

class AddEmailHandler final : public OwnProfileChangeHandler<AddEmailRequest> {
  protected:
    std::shared_ptr<const OMRequest> protocolRequest(const AddEmailRequest& request) const override;
    ProfileChange localChange(const AddEmailRequest& request) const override;
};

class RemoveEmailHandler final : public OwnProfileChangeHandler<RemoveEmailRequest> {
  protected:
    std::shared_ptr<const OMRequest> protocolRequest(
        const RemoveEmailRequest& request) const override;
    ProfileChange localChange(const RemoveEmailRequest& request) const override;
};

class SetEmailAsDefaultHandler final : public OwnProfileChangeHandler<SetEmailAsDefaultRequest> {
  protected:
    std::shared_ptr<const OMRequest> protocolRequest(
        const SetEmailAsDefaultRequest& request) const override;
    ProfileChange localChange(const SetEmailAsDefaultRequest& request) const override;
};

class ResendValidationEmailHandler final : public OneWayHandler<ResendValidationEmailRequest> {
  protected:
    void handleOnSession(Session& session, const ResendValidationEmailRequest& request,
                         platform::Error* error) override;
};
