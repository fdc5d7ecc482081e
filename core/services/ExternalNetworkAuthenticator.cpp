/*
 * Passes log-in parameters and outcomes to the delegate given last, which is held weakly.
 * authenticateWithScope has to come first: until it has stored a delegate, or once that delegate
 * is gone, the two inform methods do nothing.
 */
#include "core/services/ExternalNetworkAuthenticator.h"

void ExternalNetworkAuthenticator::authenticateWithScope(
    const std::string& params, const std::shared_ptr<AuthenticatorDelegate>& delegate) {
    {
        // The lock ends before the delegate is called, so a delegate that calls back in here does
        // not block on mutex_.
        std::lock_guard lock(mutex_);
        authenticatorDelegate_ = delegate;
    }
    if (delegate) {
        delegate->authenticatorExternalLoginDidSuccedWithParams(*this, params);
    }
}

std::shared_ptr<AuthenticatorDelegate> ExternalNetworkAuthenticator::currentDelegate() const {
    std::lock_guard lock(mutex_);
    return authenticatorDelegate_.lock();
}

void ExternalNetworkAuthenticator::informDelegateFromSuccessWithToken(const std::string& token) {
    if (auto delegate = currentDelegate()) {
        delegate->authenticatorDidSucceedAuthenticationWithResultToken(*this, token);
    }
}

void ExternalNetworkAuthenticator::informDelegateFromFailWithError(const platform::Error& error) {
    if (auto delegate = currentDelegate()) {
        delegate->authenticatorDidFailedAuthenticationWithError(*this, error);
    }
}
