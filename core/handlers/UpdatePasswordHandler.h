#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/error/Error.h"

// Changes the logged-in user's password on the main session, sending the old and the
// new digest; the stored credentials are not touched here.
class UpdatePasswordHandler final
    : public OneWayHandler<UpdatePasswordRequest, HandlerSession::Main> {
  protected:
    void handleOnSession(Session& session, const UpdatePasswordRequest& request,
                         platform::Error* error) override;
};
