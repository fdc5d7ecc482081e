#pragma once

#include "platform/di/Container.h"
#include "platform/error/Error.h"

#include <memory>
#include <mutex>
#include <string>

class ExternalNetworkAuthenticator;

// Told by an authenticator how the authentication at its network went.
class AuthenticatorDelegate {
  public:
    virtual ~AuthenticatorDelegate() = default;
    virtual void authenticatorDidSucceedAuthenticationWithResultToken(
        ExternalNetworkAuthenticator& authenticator, const std::string& token) = 0;
    virtual void authenticatorDidFailedAuthenticationWithError(
        ExternalNetworkAuthenticator& authenticator, const platform::Error& error) = 0;
    virtual void authenticatorExternalLoginDidSuccedWithParams(
        ExternalNetworkAuthenticator& authenticator, const std::string& params) = 0;
};

// One external network's side of a social log-in. The page itself is the shell's:
// an authenticator only hands the server's parameters on to whoever asked, and keeps
// that caller as its delegate. The networks' authenticators are shared, so their
// delegate is the service that called them last.
class ExternalNetworkAuthenticator {
  public:
    virtual ~ExternalNetworkAuthenticator() = default;

    // Keeps `delegate` and hands `params` straight back to it.
    virtual void authenticateWithScope(const std::string& params,
                                       const std::shared_ptr<AuthenticatorDelegate>& delegate);
    void informDelegateFromSuccessWithToken(const std::string& token);
    void informDelegateFromFailWithError(const platform::Error& error);
    // The networks keep no session of their own here.
    virtual void clearSessionToken() {}

    std::string clientId;
    std::string scope;
    std::string redirectUri;

  private:
    std::shared_ptr<AuthenticatorDelegate> currentDelegate() const;

    mutable std::mutex mutex_;  // guards the delegate
    std::weak_ptr<AuthenticatorDelegate> authenticatorDelegate_;
};

class FacebookAuthenticator final : public ExternalNetworkAuthenticator {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
};

class GoogleAuthenticator final : public ExternalNetworkAuthenticator {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
};
