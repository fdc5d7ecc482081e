#pragma once

#include "core/connection-control/ConnectionDelegate.h"
#include "core/connection-control/ConnectionState.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/managers/BackgroundReconnecting.h"
#include "core/services/AuthenticationService.h"
#include "core/services/ExternalLoginDelegate.h"
#include "core/services/PersistenceService.h"
#include "core/services/SocialNetworkService.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTEventBusDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Decides whether the client may log in, log out or reconnect its main connection,
// and keeps the outcome: the state below, the user's session in the holder, the
// credentials through the persistence service. The log-in screen, the application
// delegate and the error manager call it; the authentication service sends the
// requests, whose outcomes come back here on the main thread.
//
//   None, Disconnected, Disconnecting --log-in--> Connecting --success--> Connected
//   Connecting, Connected --failure or log-out--> Disconnecting --close--> Disconnected
//
// The state and the count of open main connections change on the main thread (the
// operations, the outcomes) and on the connection thread (close events, the
// background reconnection), so each check of the state and its change is one step
// under the controller's lock; the lock is never held while anything else is
// called. Every operation that the state does not allow logs its refusal line,
// changes nothing and sends nothing.
//
// Delegates are held weakly and skipped when gone. No password, digest or token
// reaches a log line.
class ConnectionController final : public KTAsyncRequestDelegate,
                                   public KTEventBusDelegate,
                                   public ExternalLoginDelegate,
                                   public BackgroundReconnecting,
                                   public std::enable_shared_from_this<ConnectionController> {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<ConnectionController>& in) {
        in.property("authenticationService", &ConnectionController::authenticationService);
        in.property("persistenceService", &ConnectionController::persistenceService);
        in.property("socialNetworkService", &ConnectionController::socialNetworkService);
        in.property("userSessionHolder", &ConnectionController::userSessionHolder);
        in.property("eventBus", &ConnectionController::bus);
    }

    // Listens to the main connection's opening and closing.
    void awakeFromContainer();
    ~ConnectionController() override;

    // The log-ins: true when started, false when the state refused. The password is
    // sent as the SHA-1 digest of its UTF-8 text.
    bool loginWithUsername(const std::string& login, const std::string& password,
                           std::weak_ptr<ConnectionDelegate> delegate);
    bool loginByFacebookWithDelegate(std::weak_ptr<ConnectionDelegate> delegate);
    bool loginByGoogleWithDelegate(std::weak_ptr<ConnectionDelegate> delegate);
    // With the stored session token; false when none is stored or the state refused.
    bool reconnectFromSessionWithDelegate(std::weak_ptr<ConnectionDelegate> delegate);
    // Asked by the error manager on the connection thread, inside the bus lock: it
    // takes the session token from memory, never from the credential store.
    void tryBackgroundReconnection() override;

    void logoutWithDelegate(std::weak_ptr<DisconnectionDelegate> delegate);
    void logoutWithoutPresence();
    // Returns once the log-out was handled; with no main connection open it only
    // moves to Disconnected.
    void syncLogout();

    ConnectionState currentState() const;
    std::string currentStateString() const { return stringForState(currentState()); }
    AuthenticationType currentAuthenticationType() const;
    std::int64_t openedSocketCount() const;
    // The network interface of the main connection; none while unknown.
    std::optional<std::string> currentInterface() const;
    void setBackgroundReconnectionDelegate(std::weak_ptr<ConnectionDelegate> delegate);

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;
    void externalLoginDidSuccedWithParams(const std::string& params) override;
    void externalLoginDidFailedWithError(const platform::Error* error) override;

    std::shared_ptr<AuthenticationService> authenticationService;
    std::shared_ptr<PersistenceService> persistenceService;
    // Held for the screens that reach the controller; the controller shares nothing.
    std::shared_ptr<SocialNetworkService> socialNetworkService;
    std::shared_ptr<UserSessionHolder> userSessionHolder;
    std::shared_ptr<KTEventBus> bus;

  private:
    // Which states an operation is allowed in, and the words of its refusal line.
    struct Guard {
        std::string_view refusal;
        std::uint8_t allowedStates;  // one bit per state

        bool allows(ConnectionState state) const;
    };
    static const Guard kLoginOmbrel;
    static const Guard kLoginExternal;
    static const Guard kLoginFromSession;
    static const Guard kBackgroundReconnection;
    static const Guard kLogoutWithPresence;
    static const Guard kLogoutWithoutPresence;
    static const Guard kSyncLogout;

    // Under the lock: when `guard` allows the state, `change` runs and answers the new
    // state, and true comes back; otherwise the refusal line is logged.
    bool enter(const Guard& guard, const std::function<ConnectionState()>& change);
    bool allowed(const Guard& guard) const;
    void logRefusal(const Guard& guard, ConnectionState state) const;
    // With the lock held.
    void setStateLocked(ConnectionState state);

    // What a log-in's answer finds: the log-in still under way, so Connected; the
    // log-in under way but its main connection already closed, so Disconnected; or
    // the state moved on meanwhile (a log-out), which holds.
    enum class Arrival { Connected, ConnectionLost, Superseded };
    Arrival answerArrived();
    // Tells the log-in's observer, which is then let go.
    void tellLogInFailure(std::int32_t cause);

    bool loginByExternalNetwork(AuthenticationType network,
                                std::weak_ptr<ConnectionDelegate> delegate);
    void succeeded(const std::string& type, const std::any& result);
    std::int32_t causeOf(const platform::Error& error) const;
    void storeSessionToken(const std::string& token);
    void forgetSessionToken();
    std::shared_ptr<ConnectionDelegate> connectionDelegate() const;
    std::shared_ptr<ConnectionDelegate> backgroundDelegate() const;
    // Posts to the main queue: the core never waits for the main thread.
    static void onMainQueue(std::function<void()> job);
    void socketOpened(const std::string& localAddress);
    void socketClosed();

    mutable std::mutex mutex_;  // guards the members below
    ConnectionState state_ = ConnectionState::None;
    AuthenticationType authenticationType_ = kAuthenticationSessionToken;
    std::weak_ptr<ConnectionDelegate> connectionDelegate_;
    std::weak_ptr<DisconnectionDelegate> disconnectionDelegate_;
    std::weak_ptr<ConnectionDelegate> backgroundReconnectionDelegate_;
    std::string currentLogin_;
    std::string currentPassword_;
    std::int64_t openedSocketCount_ = 0;
    std::optional<LoginFailureCause> externalFailureCause_;
    std::optional<std::string> currentInterface_;
    // The session token of this run, kept when it is stored or first read, so that
    // the background reconnection never reads the credential store.
    std::optional<std::string> sessionToken_;
    bool listening_ = false;
};
