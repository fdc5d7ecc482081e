#pragma once

#include "core/connection/events/ExternalAuthenticationRequiredMonitorEvent.h"
#include "core/services/ExternalLoginDelegate.h"
#include "core/services/ExternalNetworkAuthenticator.h"
#include "core/services/MessagingService.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTEventBusDelegate.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTRequestIdentifier.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Turns the connection controller's decisions into requests: the log-ins by
// password, by stored session token and by an external network, the background
// reconnection, the three log-outs and the hand-over of a network's access token.
// It also relays the server's demand for a social-network authentication: the
// parameters of the network's log-in page, percent-encoded, go through the network's
// authenticator to the external-login delegate.
//
// Each holder has its own instance. No password digest, session token or access
// token reaches a log line.
class AuthenticationService : public MessagingService,
                              public KTEventBusDelegate,
                              public AuthenticatorDelegate,
                              public std::enable_shared_from_this<AuthenticationService> {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<AuthenticationService>& in) {
        in.inherit<MessagingService>();
        in.property("eventBus", &AuthenticationService::bus);
        in.property("facebookAuthenticator", &AuthenticationService::facebookAuthenticator);
        in.property("googleAuthenticator", &AuthenticationService::googleAuthenticator);
    }

    void awakeFromContainer();
    ~AuthenticationService() override;

    // Requests carry the current locale and the system's time zone; each outcome
    // reaches `delegate` on the main thread.
    KTRequestIdentifier loginWithUsername(const std::string& login,
                                          const std::string& passwordDigest,
                                          const std::string& pushToken,
                                          const std::string& deviceIdentifier,
                                          std::weak_ptr<KTAsyncRequestDelegate> delegate);
    KTRequestIdentifier loginWithSessionToken(const KTGUID& sessionToken,
                                              const std::string& pushToken,
                                              const std::string& deviceIdentifier,
                                              std::weak_ptr<KTAsyncRequestDelegate> delegate);
    void externalLoginOnNetwork(std::int32_t authenticationType, const std::string& pushToken,
                                const std::string& deviceIdentifier,
                                std::weak_ptr<KTAsyncRequestDelegate> delegate);
    // Called on the connection thread, inside the bus lock: it only queues.
    KTRequestIdentifier tryBackgroundReconnectionWithToken(
        const KTGUID& sessionToken, const std::string& pushToken,
        const std::string& deviceIdentifier, std::weak_ptr<KTAsyncRequestDelegate> delegate);

    void logoutWithDelegate(std::weak_ptr<KTAsyncRequestDelegate> delegate);
    void logoutWithoutPresence();
    // Blocks the caller until the log-out was handled; its error is not looked at.
    void syncLogout();
    // Blocks the caller until the server acknowledged the token.
    void sendExternalAccessToken(const std::string& accessToken,
                                 const std::optional<std::string>& redirectUri,
                                 platform::Error* error);
    void clearSessionTokenForExternalNetworks();

    // The shared authenticator of network 2 (Facebook) or 3 (Google); none otherwise.
    std::shared_ptr<ExternalNetworkAuthenticator> authenticatorForNetwork(std::int32_t network);
    void authenticateWithScope(const std::string& params);

    // "key=value" pairs joined by "&", in the given order, each key and value
    // percent-encoded (RFC 3986: all but the unreserved characters), so that no value
    // can add or override a parameter of the page.
    static std::string parameterString(
        const ExternalAuthenticationRequiredMonitorEvent::Params& params);
    static std::string percentEncoded(const std::string& text);

    void setExternalLoginDelegate(std::weak_ptr<ExternalLoginDelegate> delegate);
    void clearExternalLoginDelegate();
    std::optional<std::string> redirectUri() const;

    void registerForEvents();
    void unregisterForEvents();
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    void authenticatorDidSucceedAuthenticationWithResultToken(
        ExternalNetworkAuthenticator& authenticator, const std::string& token) override;
    void authenticatorDidFailedAuthenticationWithError(ExternalNetworkAuthenticator& authenticator,
                                                       const platform::Error& error) override;
    void authenticatorExternalLoginDidSuccedWithParams(ExternalNetworkAuthenticator& authenticator,
                                                       const std::string& params) override;

    std::shared_ptr<KTEventBus> bus;
    std::shared_ptr<FacebookAuthenticator> facebookAuthenticator;
    std::shared_ptr<GoogleAuthenticator> googleAuthenticator;

  private:
    std::shared_ptr<ExternalLoginDelegate> currentExternalLoginDelegate() const;

    mutable std::mutex mutex_;  // guards the members below
    std::shared_ptr<ExternalNetworkAuthenticator> authenticator_;
    std::optional<std::string> redirectUri_;
    std::weak_ptr<ExternalLoginDelegate> externalLoginDelegate_;
    std::atomic<bool> registered_{false};
};
