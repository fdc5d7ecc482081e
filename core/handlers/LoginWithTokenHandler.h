#pragma once

#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/LogInHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/di/Injections.h"

#include <memory>

// The log-in with the session token of an earlier log-in, sent as its 16 wire
// bytes; the session holder keeps the token once the version checks passed. The
// result's network is the one the server answers.
class LoginWithTokenHandler final : public LogInHandler<LoginWithTokenRequest> {
  public:
    static void declareInjections(platform::di::Injections<LoginWithTokenHandler>& in) {
        in.inherit<LogInHandler<LoginWithTokenRequest>>();
        in.property("sessionHolder", &LoginWithTokenHandler::sessionHolder);
    }

    std::shared_ptr<UserSessionHolder> sessionHolder;

  protected:
    std::shared_ptr<const OMLoggedInResponse> doLogin(Session& session,
                                                      const LoginWithTokenRequest& request,
                                                      platform::Error* error) override;
    std::int32_t networkOf(const LoginWithTokenRequest& request,
                           const OMLoggedInResponse& answer) const override;
    void keepInSessionHolder(const LoginWithTokenRequest& request) override;
};
