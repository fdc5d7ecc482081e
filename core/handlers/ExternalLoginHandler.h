#pragma once

#include "core/handlers/LogInHandler.h"
#include "core/requests/AccountRequests.h"
#include "core/services/WebCookieStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Injections.h"

#include <memory>

// The log-in through a social network. While it waits (long: the user fills in the
// network's page meanwhile), the server asks for the network's authorisation by a
// push, and the access token comes back on the same main connection through
// SendExternalAccessTokenHandler. Once the main session was open, the web cookies
// that the page left are deleted, whatever the outcome.
class ExternalLoginHandler final : public LogInHandler<ExternalLoginRequest> {
  public:
    static void declareInjections(platform::di::Injections<ExternalLoginHandler>& in) {
        in.inherit<LogInHandler<ExternalLoginRequest>>();
        in.property("cookieStore", &ExternalLoginHandler::cookieStore);
        in.property("userDefaults", &ExternalLoginHandler::userDefaults);
    }

    std::shared_ptr<WebCookieStore> cookieStore;
    std::shared_ptr<platform::defaults::UserDefaults> userDefaults;

  protected:
    std::shared_ptr<const OMLoggedInResponse> doLogin(Session& session,
                                                      const ExternalLoginRequest& request,
                                                      platform::Error* error) override;
    std::int32_t networkOf(const ExternalLoginRequest& request,
                           const OMLoggedInResponse& answer) const override;
    void logInEnded() override;
};
