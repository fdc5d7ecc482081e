/*
 * Declares the password variant of the log-in template: the base class is instantiated for
 * LoginRequest, and three overrides supply what differs from other log-ins.
 */
#pragma once

#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/LogInHandler.h"
#include "core/requests/AccountRequests.h"
#include "platform/di/Injections.h"

#include <memory>

// The log-in with login and password digest; the session holder keeps the login
// once the version checks passed.
class LoginHandler final : public LogInHandler<LoginRequest> {
  public:
    static void declareInjections(platform::di::Injections<LoginHandler>& in) {
        // The base's injections are declared as well, since the inherited steps have dependencies
        // of their own.
        in.inherit<LogInHandler<LoginRequest>>();
        in.property("sessionHolder", &LoginHandler::sessionHolder);
    }

    // Dereferenced without a check in keepInSessionHolder, so it must be injected before a request
    // is handled.
    std::shared_ptr<UserSessionHolder> sessionHolder;

  protected:
    std::shared_ptr<const OMLoggedInResponse> doLogin(Session& session, const LoginRequest& request,
                                                      platform::Error* error) override;
    std::int32_t networkOf(const LoginRequest& request,
                           const OMLoggedInResponse& answer) const override;
    void keepInSessionHolder(const LoginRequest& request) override;
};
