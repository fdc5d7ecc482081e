/*
 * Runs log-in, reconnection and log-out as a state machine in front of the authentication service.
 * A request first passes enter(), which checks a Guard and moves the state under mutex_; it is
 * sent after that. The outcome returns through the two requestWithId callbacks, which update the
 * state, the session token and the stored credentials and then tell the delegates. Meanwhile the
 * bus events keep a count of open sockets, which decides whether a successful answer still has a
 * connection to stand on. Delegates are called with mutex_ released, so they may call back into
 * the controller.
 */
#include "core/connection-control/ConnectionController.h"

#include "core/connection-control/NetworkInterfaces.h"
#include "core/connection/events/ConnectedMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/requests/ResponseBase.h"
#include "core/connection/requests/ServerResponseError.h"
#include "core/requests/AccountResults.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "responses/Response.pb.h"
#include "toolkit/KTCrypto.h"
#include "toolkit/KTGUID.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr std::string_view kTag = "ConnectionController";
// The log-in handlers' domain for a refused application or protocol version.
constexpr std::string_view kLoginVersionErrorDomain = "LoginVersionErrorDomain";

// One bit per state, so that a set of states fits in a byte: value 2 gives 1 << 2 = 4. It holds
// for values 0 to 7.
constexpr std::uint8_t bit(ConnectionState state) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(state));
}

void logLine(const std::string& text) {
    platform::log::info(kTag, text);
}

std::string upperCase(std::string text) {
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

using enum ConnectionState;

// Each guard joins the text logged on a refusal to the states an operation may start from. A
// log-in may start while Disconnecting, so the user needn't wait for the old socket to close;
// Connecting is absent, which refuses a second log-in during the first.
const ConnectionController::Guard ConnectionController::kLoginOmbrel{
    "login Ombrel", bit(None) | bit(Disconnected) | bit(Disconnecting)};
const ConnectionController::Guard ConnectionController::kLoginExternal{
    "login FB", bit(None) | bit(Disconnected) | bit(Disconnecting)};
const ConnectionController::Guard ConnectionController::kLoginFromSession{
    "login from session token", bit(None) | bit(Disconnected) | bit(Disconnecting)};
// Narrower than the log-ins: Disconnecting is left out, so an automatic reconnection can't
// override a log-out in progress.
const ConnectionController::Guard ConnectionController::kBackgroundReconnection{
    "background reconnection", bit(None) | bit(Disconnected)};
const ConnectionController::Guard ConnectionController::kLogoutWithPresence{
    "logout with presence", bit(Connecting) | bit(Connected)};
const ConnectionController::Guard ConnectionController::kLogoutWithoutPresence{
    "logout without presence", bit(Connecting) | bit(Connected)};
// Also allowed while Disconnecting, so it can follow a log-out that has already begun.
const ConnectionController::Guard ConnectionController::kSyncLogout{
    "sync logout", bit(Connecting) | bit(Connected) | bit(Disconnecting)};

bool ConnectionController::Guard::allows(ConnectionState state) const {
    const auto value = static_cast<std::int32_t>(state);
    // The range is tested before bit() is called: value 8 would shift to 256 and be cut to 0 in a
    // byte, and a negative value would make the shift undefined.
    return value >= 0 && value < 8 && (allowedStates & bit(state)) != 0;
}

void ConnectionController::awakeFromContainer() {
    // Subscribing needs weak_from_this(), which is empty until a shared_ptr owns the object, so it
    // can't be done in the constructor. The flag keeps a second call from subscribing twice.
    if (bus && !listening_) {
        bus->addListener(weak_from_this(), ConnectionClosedMonitorEvent::classEventType());
        bus->addListener(weak_from_this(), ConnectedMonitorEvent::classEventType());
        listening_ = true;
    }
}

ConnectionController::~ConnectionController() {
    if (bus && listening_) {
        // Removal goes by raw pointer, since weak_from_this() has already expired when the
        // destructor runs.
        bus->removeListener(this, ConnectionClosedMonitorEvent::classEventType());
        bus->removeListener(this, ConnectedMonitorEvent::classEventType());
    }
}

// ---- State ----

ConnectionState ConnectionController::currentState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

AuthenticationType ConnectionController::currentAuthenticationType() const {
    std::lock_guard lock(mutex_);
    return authenticationType_;
}

std::int64_t ConnectionController::openedSocketCount() const {
    std::lock_guard lock(mutex_);
    return openedSocketCount_;
}

std::optional<std::string> ConnectionController::currentInterface() const {
    std::lock_guard lock(mutex_);
    return currentInterface_;
}

void ConnectionController::setBackgroundReconnectionDelegate(
    std::weak_ptr<ConnectionDelegate> delegate) {
    std::lock_guard lock(mutex_);
    backgroundReconnectionDelegate_ = std::move(delegate);
}

// The caller must hold mutex_, as the name says; the old state is read for the log line before it
// is replaced.
void ConnectionController::setStateLocked(ConnectionState state) {
    logLine("(CONNECTION) " + upperCase(stringForState(state_)) + " => " +
            upperCase(stringForState(state)));
    state_ = state;
}

void ConnectionController::logRefusal(const Guard& guard, ConnectionState state) const {
    logLine("(CONNECTION) Connection state error : " + std::string(guard.refusal) + " on state " +
            stringForState(state));
}

// Checks and changes the state under one lock, so of two log-ins started together one finds
// Connecting and is refused. The change function runs with mutex_ held: it may set fields directly
// and returns the next state. After a refusal it isn't run, so the delegate and credentials of the
// current attempt stay as they were.
bool ConnectionController::enter(const Guard& guard,
                                 const std::function<ConnectionState()>& change) {
    std::lock_guard lock(mutex_);
    if (!guard.allows(state_)) {
        logRefusal(guard, state_);
        return false;
    }
    setStateLocked(change());
    return true;
}

// Just a look: the state may change as soon as this returns, so whoever goes on to act must still
// pass enter().
bool ConnectionController::allowed(const Guard& guard) const {
    std::lock_guard lock(mutex_);
    if (!guard.allows(state_)) {
        logRefusal(guard, state_);
        return false;
    }
    return true;
}

// Returns a strong pointer, so the observer stays alive during a call made after the lock is
// released; null when it is gone.
std::shared_ptr<ConnectionDelegate> ConnectionController::connectionDelegate() const {
    std::lock_guard lock(mutex_);
    return connectionDelegate_.lock();
}

std::shared_ptr<ConnectionDelegate> ConnectionController::backgroundDelegate() const {
    std::lock_guard lock(mutex_);
    return backgroundReconnectionDelegate_.lock();
}

void ConnectionController::onMainQueue(std::function<void()> job) {
    platform::MainQueue::main()->post(std::move(job));
}

// The token is kept twice: tryBackgroundReconnection() reads the copy in memory,
// reconnectFromSessionWithDelegate() the persisted one.
void ConnectionController::storeSessionToken(const std::string& token) {
    {
        std::lock_guard lock(mutex_);
        sessionToken_ = token;
    }
    persistenceService->saveSessionToken(token);
}

// Both copies have to go, or one of the two ways of reconnecting would go on using the token.
void ConnectionController::forgetSessionToken() {
    {
        std::lock_guard lock(mutex_);
        sessionToken_.reset();
    }
    persistenceService->removeSessionToken();
}

// ---- Log-ins ----

bool ConnectionController::loginWithUsername(const std::string& login, const std::string& password,
                                             std::weak_ptr<ConnectionDelegate> delegate) {
    // The credentials are held in memory for now; succeeded() persists them once the server has
    // accepted them.
    const bool started = enter(kLoginOmbrel, [&] {
        authenticationType_ = kAuthenticationOwnAccount;
        connectionDelegate_ = delegate;
        currentLogin_ = login;
        currentPassword_ = password;
        return Connecting;
    });
    if (!started) {
        return false;
    }
    // Sent after the state is Connecting and the lock is released. In the other order a quick
    // answer would find another state and be dropped as superseded.
    authenticationService->loginWithUsername(login, KTCrypto::encodedDataWithString(password),
                                             persistenceService->getPushToken().value_or(""),
                                             persistenceService->getDeviceIdentifier(),
                                             weak_from_this());
    return true;
}

bool ConnectionController::loginByFacebookWithDelegate(std::weak_ptr<ConnectionDelegate> delegate) {
    return loginByExternalNetwork(kAuthenticationFacebook, std::move(delegate));
}

bool ConnectionController::loginByGoogleWithDelegate(std::weak_ptr<ConnectionDelegate> delegate) {
    return loginByExternalNetwork(kAuthenticationGoogle, std::move(delegate));
}

bool ConnectionController::loginByExternalNetwork(AuthenticationType network,
                                                  std::weak_ptr<ConnectionDelegate> delegate) {
    const bool started = enter(kLoginExternal, [&] {
        authenticationType_ = network;
        connectionDelegate_ = delegate;
        return Connecting;
    });
    if (!started) {
        return false;
    }
    // Set before the request so that the page's callbacks have a receiver; both outcomes of the
    // request clear it again.
    authenticationService->setExternalLoginDelegate(weak_from_this());
    if (auto background = backgroundDelegate()) {
        background->connectionDidBeginWithType(kAuthenticationSessionToken);
    }
    authenticationService->externalLoginOnNetwork(
        network, persistenceService->getPushToken().value_or(""),
        persistenceService->getDeviceIdentifier(), weak_from_this());
    return true;
}

bool ConnectionController::reconnectFromSessionWithDelegate(
    std::weak_ptr<ConnectionDelegate> delegate) {
    logLine("reconnectFromSessionWithDelegate");
    // The token is checked before the state is touched, so a missing or unusable one returns false
    // and leaves the controller as it was.
    const std::optional<std::string> stored = persistenceService->getSessionToken();
    const std::optional<KTGUID> token = stored ? KTGUID::guidRef(*stored) : std::nullopt;
    if (!token) {
        return false;
    }
    const bool started = enter(kLoginFromSession, [&] {
        connectionDelegate_ = delegate;
        authenticationType_ = kAuthenticationSessionToken;
        // Copies the persisted token into memory, the one place where a later background
        // reconnection looks for it.
        sessionToken_ = stored;
        return Connecting;
    });
    if (!started) {
        return false;
    }
    // Posted, so that the delegate hears of the start from the main queue and not from inside its
    // own call. The weak pointer is captured by value because the job may run after this method
    // has returned.
    onMainQueue([delegate] {
        if (auto observer = delegate.lock()) {
            observer->connectionDidBeginWithType(kAuthenticationSessionToken);
        }
    });
    authenticationService->loginWithSessionToken(
        *token, persistenceService->getPushToken().value_or(""),
        persistenceService->getDeviceIdentifier(), weak_from_this());
    return true;
}

void ConnectionController::tryBackgroundReconnection() {
    logLine("tryBackgroundReconnection");
    if (!allowed(kBackgroundReconnection)) {
        return;
    }
    // Reachability is asked of the last log-in's delegate. tellLogInFailure() clears that
    // delegate, so after a failed log-in nothing is tried here until a new attempt sets one.
    auto observer = connectionDelegate();
    if (!observer || !observer->isReachable()) {
        return;
    }
    std::optional<KTGUID> token;
    {
        std::lock_guard lock(mutex_);
        token = sessionToken_ ? KTGUID::guidRef(*sessionToken_) : std::nullopt;
    }
    if (!token) {
        logLine("(CONNECTION) no session token in memory: no background reconnection");
        return;
    }
    // The state may have moved while the observer was asked.
    if (!enter(kBackgroundReconnection, [] { return Connecting; })) {
        return;
    }
    authenticationService->tryBackgroundReconnectionWithToken(
        *token, persistenceService->getPushToken().value_or(""),
        persistenceService->getDeviceIdentifier(), weak_from_this());
    onMainQueue([background = backgroundDelegate()] {
        if (background) {
            background->connectionDidBeginWithType(kAuthenticationSessionToken);
        }
    });
}

// ---- Log-outs ----

void ConnectionController::logoutWithDelegate(std::weak_ptr<DisconnectionDelegate> delegate) {
    logLine("logoutWithDelegate");
    // The delegate is stored only when the log-out is accepted; on a refusal it is neither kept
    // nor called.
    if (!enter(kLogoutWithPresence, [&] {
            disconnectionDelegate_ = std::move(delegate);
            return Disconnecting;
        })) {
        return;
    }
    authenticationService->logoutWithDelegate(weak_from_this());
    // The credentials go at once, without waiting for the answer. The session token stays until
    // the log-out succeeds.
    persistenceService->removeLoginAndPassword();
}

void ConnectionController::logoutWithoutPresence() {
    logLine("logoutWithoutPresence");
    // Leads to Disconnecting; socketClosed() completes the move to Disconnected. The session token
    // is kept, which lets a failed log-in use this method and still reconnect later.
    if (!enter(kLogoutWithoutPresence, [] { return Disconnecting; })) {
        return;
    }
    authenticationService->logoutWithoutPresence();
}

void ConnectionController::syncLogout() {
    logLine("syncLogout");
    bool send = false;
    if (!enter(kSyncLogout, [&] {
            // Without an open socket no close event would come to end Disconnecting, so the state
            // goes straight to Disconnected and nothing is sent.
            send = openedSocketCount_ > 0;
            return send ? Disconnecting : Disconnected;
        })) {
        return;
    }
    if (send) {
        authenticationService->syncLogout();
    }
}

// ---- Outcomes ----

void ConnectionController::requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                                             const std::any& result) {
    // The work sits in a method of its own because it returns early in many places, and the
    // external failure cause must be cleared after each of them.
    succeeded(identifier.requestType(), result);
    std::lock_guard lock(mutex_);
    externalFailureCause_.reset();
}

void ConnectionController::succeeded(const std::string& type, const std::any& result) {
    if (type == "Logout") {
        authenticationService->clearSessionTokenForExternalNetworks();
        persistenceService->removeLoginAndPassword();
        forgetSessionToken();
        std::shared_ptr<DisconnectionDelegate> observer;
        {
            std::lock_guard lock(mutex_);
            // The observer is taken and its slot emptied under one lock, so a log-out's outcome is
            // told once.
            observer = disconnectionDelegate_.lock();
            disconnectionDelegate_.reset();
        }
        if (observer) {
            observer->disconnectionDidSucceed();
        }
        return;
    }
    // The pointer form of any_cast gives null instead of throwing when the result holds another
    // type. It matches the exact stored type, so the result must have been stored as a shared_ptr
    // to ResponseBase.
    const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result);
    auto loggedIn = response ? std::dynamic_pointer_cast<LoggedInResult>(*response) : nullptr;
    if (!loggedIn || !loggedIn->sessionID) {
        platform::log::warning(kTag, "A log-in answered without a log-in result: " + type);
        return;
    }
    // Moves the state, so it is called once for each answer, before the kinds of log-in part ways.
    const Arrival arrival = answerArrived();
    // A reconnection ends in this branch: it tells the background delegate alone and leaves the
    // user session and the stored token as they are.
    if (type == "Reconnect") {
        if (arrival == Arrival::Superseded) {
            return;
        }
        onMainQueue([background = backgroundDelegate(), arrival] {
            if (!background) {
                return;
            }
            if (arrival == Arrival::Connected) {
                background->connectionDidSucceedWithType(kAuthenticationSessionToken);
            } else {
                background->connectionWithTypeDidFailedWithCause(
                    kAuthenticationSessionToken,
                    static_cast<std::int32_t>(LoginFailureCause::Other));
            }
        });
        return;
    }
    if (type != "Login" && type != "LoginWithToken" && type != "ExternalLogin") {
        return;
    }
    // Done before the arrival is looked at, so a superseded answer clears it too.
    authenticationService->clearExternalLoginDelegate();
    if (arrival == Arrival::Superseded) {
        return;
    }
    if (arrival == Arrival::ConnectionLost) {
        tellLogInFailure(static_cast<std::int32_t>(LoginFailureCause::Other));
        return;
    }
    if (type == "Login") {
        std::string login;
        std::string password;
        {
            std::lock_guard lock(mutex_);
            login = currentLogin_;
            // Takes the password and empties the member in one step, so it doesn't stay in memory
            // after the log-in.
            password = std::exchange(currentPassword_, {});
        }
        persistenceService->saveLogin(login, password);
    }
    // The session and the token are in place before the observer is told, so it can use them from
    // its callback.
    userSessionHolder->setUserId(loggedIn->userID);
    userSessionHolder->setSessionToken(loggedIn->sessionID);
    userSessionHolder->setAuthenticationType(loggedIn->network);
    userSessionHolder->setIsFirstLogin(loggedIn->firstLogin);
    storeSessionToken(loggedIn->sessionID->string());
    if (auto observer = connectionDelegate()) {
        observer->connectionDidSucceedWithType(currentAuthenticationType());
    }
}

// Takes the delegate out of its slot, so one attempt reports one failure, and drops the password
// that was waiting for a success. Takes mutex_ itself, so it must be called without it.
void ConnectionController::tellLogInFailure(std::int32_t cause) {
    std::shared_ptr<ConnectionDelegate> observer;
    AuthenticationType authenticationType = 0;
    {
        std::lock_guard lock(mutex_);
        observer = connectionDelegate_.lock();
        connectionDelegate_.reset();
        authenticationType = authenticationType_;
        currentPassword_.clear();
    }
    if (observer) {
        observer->connectionWithTypeDidFailedWithCause(authenticationType, cause);
    }
}

ConnectionController::Arrival ConnectionController::answerArrived() {
    std::lock_guard lock(mutex_);
    if (state_ != Connecting) {
        // A log-out or a sync log-out came first; it holds.
        logLine("(CONNECTION) log-in answered on state " + stringForState(state_));
        return Arrival::Superseded;
    }
    // Opens add one and closes take one away: a socket opened and closed before the answer leaves
    // 0, and the log-in counts as lost although the server accepted it.
    if (openedSocketCount_ <= 0) {
        // The close came while Connecting, which it leaves alone; the session it
        // would have served is gone.
        logLine("(CONNECTION) the main connection closed before the log-in was answered");
        setStateLocked(Disconnected);
        return Arrival::ConnectionLost;
    }
    setStateLocked(Connected);
    return Arrival::Connected;
}

// Looks for the most specific cause first: the server's log-in error, then any other server error
// as Other, then a refused version. Failing these, it uses the cause left by
// externalLoginDidFailedWithError(), or Other if there is none.
std::int32_t ConnectionController::causeOf(const platform::Error& error) const {
    if (auto serverError = ServerResponseError::serverError(error)) {
        platform::log::info(kTag, "Error Response " + serverError->ShortDebugString());
        if (serverError->HasExtension(OMResponseRoot::login_failed_error)) {
            return static_cast<std::int32_t>(failureCauseForServerCause(
                serverError->GetExtension(OMResponseRoot::login_failed_error).cause()));
        }
        return static_cast<std::int32_t>(LoginFailureCause::Other);
    }
    if (error.domain == kLoginVersionErrorDomain) {
        return static_cast<std::int32_t>(LoginFailureCause::ApplicationTooOld);
    }
    std::lock_guard lock(mutex_);
    return static_cast<std::int32_t>(externalFailureCause_.value_or(LoginFailureCause::Other));
}

void ConnectionController::requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                                         const platform::Error& error) {
    const std::string& type = identifier.requestType();
    logLine("requestIdentifier.requestType:" + type);
    if (type == "Logout") {
        std::shared_ptr<DisconnectionDelegate> observer;
        {
            std::lock_guard lock(mutex_);
            observer = disconnectionDelegate_.lock();
            disconnectionDelegate_.reset();
        }
        if (observer) {
            observer->disconnectionDidFailedWithError(error);
        }
        return;
    }
    // Worked out before the end of this method clears externalFailureCause_, which causeOf() may
    // read.
    const std::int32_t cause = causeOf(error);
    const bool tokenRefused =
        cause == static_cast<std::int32_t>(LoginFailureCause::SessionTokenRefused);
    if (type == "ExternalLogin") {
        authenticationService->clearExternalLoginDelegate();
    }
    // Takes a failed attempt out of Connecting. If a sync log-out has already moved the state on,
    // the guard refuses and nothing changes.
    logoutWithoutPresence();
    if (type == "Reconnect") {
        // The token is forgotten only when the server refused it; after any other failure it is
        // kept for a later attempt.
        if (tokenRefused) {
            forgetSessionToken();
        }
        onMainQueue([background = backgroundDelegate(), cause] {
            if (background) {
                background->connectionWithTypeDidFailedWithCause(kAuthenticationSessionToken,
                                                                 cause);
            }
        });
    } else {
        if (type == "LoginWithToken" && tokenRefused) {
            forgetSessionToken();
        }
        tellLogInFailure(cause);
    }
    std::lock_guard lock(mutex_);
    // The cause belongs to a single attempt and must not colour the next failure.
    externalFailureCause_.reset();
}

// ---- The social log-in's page ----

void ConnectionController::externalLoginDidSuccedWithParams(const std::string& params) {
    // An intermediate step: the state stays Connecting until the log-in request itself succeeds or
    // fails.
    if (auto observer = connectionDelegate()) {
        observer->connectionNeedAuthenticationWithParams(params);
    }
}

void ConnectionController::externalLoginDidFailedWithError(const platform::Error* error) {
    // A null error stands for a page the user gave up. syncLogout() takes mutex_ itself, so it
    // runs before the lock below.
    if (error == nullptr) {
        syncLogout();
    }
    std::lock_guard lock(mutex_);
    // Kept for causeOf(), which reads it when the log-in request fails.
    externalFailureCause_ =
        error != nullptr ? LoginFailureCause::Other : LoginFailureCause::ExternalLoginAbandoned;
}

// ---- The main connection's events ----

void ConnectionController::eventBus(KTEventBus& /*bus*/,
                                    const std::shared_ptr<const KTEvent>& event) {
    if (const auto* connected = dynamic_cast<const ConnectedMonitorEvent*>(event.get())) {
        socketOpened(connected->socketip);
    } else if (dynamic_cast<const ConnectionClosedMonitorEvent*>(event.get()) != nullptr) {
        socketClosed();
    }
}

void ConnectionController::socketOpened(const std::string& localAddress) {
    {
        std::lock_guard lock(mutex_);
        // Counted before the address is looked at, so a connection without a known local address
        // still counts as open.
        ++openedSocketCount_;
    }
    if (localAddress.empty()) {
        return;
    }
    std::optional<std::string> name;
    // The interfaces are listed without holding the lock. If none has the local address, name
    // stays empty and the previous interface is cleared.
    for (const auto& [interfaceName, address] : NetworkInterfaces::ipv4Interfaces()) {
        logLine("interface name: " + interfaceName + "; address: " + address);
        if (address == localAddress) {
            name = interfaceName;
        }
    }
    std::lock_guard lock(mutex_);
    currentInterface_ = name;
}

void ConnectionController::socketClosed() {
    std::lock_guard lock(mutex_);
    --openedSocketCount_;
    logLine("(CONNECTION) socket disconnected event on state : " + stringForState(state_));
    // Connecting is left alone because the close may belong to the previous connection. A log-in
    // started while Disconnecting has one old socket; the new one makes 2, the late close leaves
    // 1, and answerArrived() still reports Connected.
    if (state_ == Connected || state_ == Disconnecting) {
        setStateLocked(Disconnected);
    }
}
