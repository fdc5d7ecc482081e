#pragma once

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/error/Error.h"

// Hands a social network's access token to the server on the main connection,
// while the social log-in waits there for its answer; the acknowledgement ends it.
class SendExternalAccessTokenHandler final : public OneWayHandler<SendExternalAccessTokenRequest> {
  protected:
    void handleOnSession(Session& session, const SendExternalAccessTokenRequest& request,
                         platform::Error* error) override;
};
