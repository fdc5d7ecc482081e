/*
 * Builds one request object per decision and passes it to the messaging base or straight to the
 * executor. A demand for external authentication arrives from the event bus, is stored as an
 * authenticator and a redirect address, and continues on the main queue, where the authenticator
 * opens its page. The authenticator then calls back here: a token goes to the server with the
 * stored redirect address, while page parameters and errors go to the external-login delegate.
 * mutex_ covers that stored state, and the code copies what it needs out of it before calling
 * anyone else.
 */
#include "core/services/AuthenticationService.h"

#include "core/requests/AccountRequests.h"
#include "core/requests/RequestLocale.h"
#include "core/services/AuthenticationTypeConverter.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"

namespace {

constexpr std::string_view kTag = "AuthenticationService";
constexpr std::int32_t kFacebookNetwork = 2;
constexpr std::int32_t kGoogleNetwork = 3;

bool isUnreserved(unsigned char c) {
    // Spelled-out ASCII ranges don't depend on the C locale. The argument is unsigned, so the
    // bytes of a multi-byte UTF-8 character are 0x80 or more and fall outside all of them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A log-in request of the device, in the current locale and the system's time zone.
template <typename Request>
std::shared_ptr<Request> deviceRequest(const std::string& pushToken,
                                       const std::string& deviceIdentifier) {
    // Any request type with these four fields will do. Callers add what differs, a password, a
    // token or a network, before sending.
    auto request = std::make_shared<Request>();
    request->pushToken = pushToken;
    request->deviceIdentifier = deviceIdentifier;
    request->locale = RequestLocale::currentLocaleIdentifier();
    request->timezone = RequestLocale::systemTimeZoneName();
    return request;
}

void logDevice(std::string_view what, const std::string& pushToken,
               const std::string& deviceIdentifier) {
    platform::log::info(
        kTag, std::string(what) + " push :" + pushToken + " deviceID :" + deviceIdentifier);
}

}  // namespace

void AuthenticationService::awakeFromContainer() {
    // Registration can't happen in the constructor: it hands out weak_from_this(), which is empty
    // until a shared_ptr owns the service.
    registerForEvents();
}

AuthenticationService::~AuthenticationService() {
    unregisterForEvents();
}

// The bus is never called with the service's lock held: it calls back under its own.
void AuthenticationService::registerForEvents() {
    // exchange() returns the old value, so the first call sees false and registers, and a repeat
    // sees true and does nothing. The bus is tested first, so a call made without one leaves the
    // flag down and a later call can still register.
    if (bus && !registered_.exchange(true)) {
        bus->addListener(weak_from_this(),
                         ExternalAuthenticationRequiredMonitorEvent::classEventType());
    }
}

void AuthenticationService::unregisterForEvents() {
    if (bus && registered_.exchange(false)) {
        // Removal goes by raw pointer because it also runs from the destructor, when
        // weak_from_this() has already expired.
        bus->removeListener(this, ExternalAuthenticationRequiredMonitorEvent::classEventType());
    }
}

KTRequestIdentifier AuthenticationService::loginWithUsername(
    const std::string& login, const std::string& passwordDigest, const std::string& pushToken,
    const std::string& deviceIdentifier, std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = deviceRequest<LoginRequest>(pushToken, deviceIdentifier);
    request->login = login;
    // The digest is sent as it was given; no hashing happens here, so callers must not pass the
    // plain password.
    request->password = passwordDigest;
    logDevice("login ombrel", pushToken, deviceIdentifier);
    return processAsyncRequest(std::move(request), std::move(delegate));
}

KTRequestIdentifier AuthenticationService::loginWithSessionToken(
    const KTGUID& sessionToken, const std::string& pushToken, const std::string& deviceIdentifier,
    std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = deviceRequest<LoginWithTokenRequest>(pushToken, deviceIdentifier);
    request->sessionToken = sessionToken;
    logDevice("login with session token", pushToken, deviceIdentifier);
    return processAsyncRequest(std::move(request), std::move(delegate));
}

void AuthenticationService::externalLoginOnNetwork(std::int32_t authenticationType,
                                                   const std::string& pushToken,
                                                   const std::string& deviceIdentifier,
                                                   std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = deviceRequest<ExternalLoginRequest>(pushToken, deviceIdentifier);
    // Type 2 goes out as network 2, while 8, the stored session token, has no network and becomes
    // 0.
    request->externalNetwork =
        AuthenticationTypeConverter::protocolNetworkForAuthenticationType(authenticationType);
    logDevice("login external", pushToken, deviceIdentifier);
    // Goes to the executor directly and returns no identifier, so the caller can follow this
    // log-in only through its delegate.
    executor->dispatchBaseAsync(std::move(request), std::move(delegate));
}

KTRequestIdentifier AuthenticationService::tryBackgroundReconnectionWithToken(
    const KTGUID& sessionToken, const std::string& pushToken, const std::string& deviceIdentifier,
    std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = deviceRequest<ReconnectRequest>(pushToken, deviceIdentifier);
    request->sessionToken = sessionToken;
    logDevice("background reconnection", pushToken, deviceIdentifier);
    return processAsyncRequest(std::move(request), std::move(delegate));
}

void AuthenticationService::logoutWithDelegate(std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    processAsyncOneWayRequest(std::make_shared<LogoutRequest>(true), std::move(delegate));
}

void AuthenticationService::logoutWithoutPresence() {
    // Differs from logoutWithDelegate() in the request's flag and in the empty delegate: nobody
    // hears how it ended.
    processAsyncOneWayRequest(std::make_shared<LogoutRequest>(false), {});
}

void AuthenticationService::syncLogout() {
    platform::Error ignored;
    executor->dispatchOneWay(std::make_shared<LogoutRequest>(false), &ignored);
}

void AuthenticationService::sendExternalAccessToken(const std::string& accessToken,
                                                    const std::optional<std::string>& redirectUri,
                                                    platform::Error* error) {
    auto request = std::make_shared<SendExternalAccessTokenRequest>();
    request->accessToken = accessToken;
    // The request field is a plain string, so an absent redirect address and an empty one are sent
    // alike.
    request->redirectUri = redirectUri.value_or("");
    executor->dispatchOneWay(request, error);
}

void AuthenticationService::clearSessionTokenForExternalNetworks() {
    for (std::int32_t network : {kFacebookNetwork, kGoogleNetwork}) {
        // An authenticator that wasn't injected is null and is skipped, so the other network's
        // token is still cleared.
        if (auto authenticator = authenticatorForNetwork(network)) {
            authenticator->clearSessionToken();
        }
    }
}

std::shared_ptr<ExternalNetworkAuthenticator> AuthenticationService::authenticatorForNetwork(
    std::int32_t network) {
    switch (network) {
        case kGoogleNetwork:
            return googleAuthenticator;
        case kFacebookNetwork:
            return facebookAuthenticator;
        default:
            // Callers must expect null, both for an unknown network and for a known one whose
            // authenticator isn't set.
            return nullptr;
    }
}

void AuthenticationService::authenticateWithScope(const std::string& params) {
    std::shared_ptr<ExternalNetworkAuthenticator> authenticator;
    {
        // The lock covers only the copy. The authenticator may call back into this service, and
        // redirectUri() takes the same non-recursive mutex, so calling it with the lock held could
        // deadlock. The copied pointer also keeps it alive if another demand replaces it
        // meanwhile.
        std::lock_guard lock(mutex_);
        authenticator = authenticator_;
    }
    if (authenticator) {
        authenticator->authenticateWithScope(params, shared_from_this());
    }
}

std::string AuthenticationService::percentEncoded(const std::string& text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded.push_back(static_cast<char>(c));
        } else {
            // The high half of the byte gives the first digit, the low half the second: '&' is
            // 0x26, so it becomes "%26". A two-byte character such as C3 A9 becomes "%C3%A9".
            encoded.push_back('%');
            encoded.push_back(kDigits[c >> 4]);
            encoded.push_back(kDigits[c & 0x0F]);
        }
    }
    return encoded;
}

std::string AuthenticationService::parameterString(
    const ExternalAuthenticationRequiredMonitorEvent::Params& params) {
    std::string joined;
    for (const auto& [key, value] : params) {
        // Even an empty key with an empty value adds "=", so joined is empty only before the first
        // pair. The pairs scope, "a b" and x, "1&2" give "scope=a%20b&x=1%262".
        if (!joined.empty()) {
            joined.push_back('&');
        }
        joined += percentEncoded(key) + "=" + percentEncoded(value);
    }
    return joined;
}

void AuthenticationService::setExternalLoginDelegate(
    std::weak_ptr<ExternalLoginDelegate> delegate) {
    std::lock_guard lock(mutex_);
    externalLoginDelegate_ = std::move(delegate);
}

void AuthenticationService::clearExternalLoginDelegate() {
    std::lock_guard lock(mutex_);
    externalLoginDelegate_.reset();
}

std::shared_ptr<ExternalLoginDelegate> AuthenticationService::currentExternalLoginDelegate() const {
    std::lock_guard lock(mutex_);
    // Returns a strong pointer, or null once the delegate is gone. Callers use it after the lock
    // is released, so the delegate may set or clear itself from its callback.
    return externalLoginDelegate_.lock();
}

std::optional<std::string> AuthenticationService::redirectUri() const {
    std::lock_guard lock(mutex_);
    return redirectUri_;
}

void AuthenticationService::eventBus(KTEventBus& /*bus*/,
                                     const std::shared_ptr<const KTEvent>& event) {
    // Other event types give null here and are ignored.
    auto demand =
        std::dynamic_pointer_cast<const ExternalAuthenticationRequiredMonitorEvent>(event);
    if (!demand) {
        return;
    }
    auto authenticator = authenticatorForNetwork(demand->externalNetwork);
    {
        // Both values are replaced under one lock, so a reader never sees a half-written demand. A
        // demand without a redirect address clears the previous one, and an unknown network stores
        // null, so that the earlier authenticator isn't used again.
        std::lock_guard lock(mutex_);
        const std::string* redirect = demand->param("redirect_uri");
        redirectUri_ = redirect ? std::optional<std::string>(*redirect) : std::nullopt;
        authenticator_ = authenticator;
    }
    if (!authenticator) {
        platform::log::info(
            kTag, "no authenticator for network " + std::to_string(demand->externalNetwork));
        return;
    }
    // Not on the bus's lock: the page opens from the main queue.
    platform::MainQueue::main()->post(
        [weak = weak_from_this(), params = parameterString(demand->params)] {
            // The queued task doesn't keep the service alive; if it is gone by then, no page
            // opens.
            if (auto self = weak.lock()) {
                self->authenticateWithScope(params);
            }
        });
}

void AuthenticationService::authenticatorDidSucceedAuthenticationWithResultToken(
    ExternalNetworkAuthenticator& /*authenticator*/, const std::string& token) {
    platform::Error ignored;
    // Uses the redirect address of the latest demand and blocks the calling thread until the
    // server has answered. The external-login delegate isn't called on this path, and the error is
    // dropped.
    sendExternalAccessToken(token, redirectUri(), &ignored);
}

void AuthenticationService::authenticatorDidFailedAuthenticationWithError(
    ExternalNetworkAuthenticator& /*authenticator*/, const platform::Error& error) {
    // Without a living delegate the error goes no further.
    if (auto delegate = currentExternalLoginDelegate()) {
        delegate->externalLoginDidFailedWithError(&error);
    }
}

void AuthenticationService::authenticatorExternalLoginDidSuccedWithParams(
    ExternalNetworkAuthenticator& /*authenticator*/, const std::string& params) {
    if (auto delegate = currentExternalLoginDelegate()) {
        delegate->externalLoginDidSuccedWithParams(params);
    }
}
