/*
 * Decides which server a session goes to and whether it shares the main connection or gets its
 * own. Main sessions come from the single sessionProvider_, bound on demand under
 * mainSessionLock_, while each one-shot session comes from a provider made for that call. Host and
 * port settings sit behind endPointsMutex_, which is released before any connecting starts, so
 * they can be changed while a connection is being made.
 */
#include "core/connection/sessions/SessionStore.h"

#include "core/connection/framing/EndPointCheck.h"
#include "core/connection/sessions/MainClientLifecycleDelegate.h"

namespace {

std::optional<KTIPEndPoint> usableEndPoint(const std::string& host, std::int64_t port,
                                           platform::Error* error) {
    if (!EndPointCheck::isUsable(host, port, error)) {
        return std::nullopt;
    }
    // The port is narrowed only after the check has seen its full 64 bits: 4294977297, for
    // example, would shrink to 10001 and look ordinary.
    return KTIPEndPoint(host, static_cast<std::int32_t>(port));
}

}  // namespace

// Members are initialised in the order of their declaration, and this relies on it: the default
// factory copies settings_, and sessionProvider_ is made by calling providerFactory_. Moving these
// members in the header could use one before it exists.
SessionStore::SessionStore(SessionSettings settings, std::shared_ptr<KTEventBus> eventBus,
                           std::shared_ptr<UserSessionHolder> userSessionHolder,
                           ProviderFactory providerFactory,
                           std::shared_ptr<ConnectionRoleRegistry> connectionRoles)
    : settings_(std::move(settings)),
      eventBus_(std::move(eventBus)),
      userSessionHolder_(std::move(userSessionHolder)),
      providerFactory_(providerFactory ? std::move(providerFactory)
                                       : ProviderFactory([settings = settings_] {
                                             return SessionProvider::create(settings);
                                         })),
      connectionRoles_(std::move(connectionRoles)),
      sessionProvider_(providerFactory_()),
      defaultHostPort_(settings_.defaultHostPort),
      defaultHostAddress_(settings_.defaultHostAddress) {}

void SessionStore::setDefaultHostAddress(std::string host, std::int64_t port) {
    std::lock_guard lock(endPointsMutex_);
    defaultHostAddress_ = std::move(host);
    defaultHostPort_ = port;
    // The port is also used for the main server, so the cached end point is stale even though its
    // host has not changed.
    currentEndPoint_.reset();
}

void SessionStore::setServerHost(std::string host) {
    std::lock_guard lock(endPointsMutex_);
    serverHost_ = std::move(host);
    currentEndPoint_.reset();
}

std::optional<KTIPEndPoint> SessionStore::currentEndPoint(platform::Error* error) {
    std::lock_guard lock(endPointsMutex_);
    if (!currentEndPoint_) {
        if (!serverHost_) {
            // Called only for the error it reports; the result is none whatever the check answers.
            EndPointCheck::isUsable("", defaultHostPort_, error);
            return std::nullopt;
        }
        // A failed check leaves the cache empty, so the next call checks again.
        currentEndPoint_ = usableEndPoint(*serverHost_, defaultHostPort_, error);
    }
    return currentEndPoint_;
}

std::optional<KTIPEndPoint> SessionStore::backgroundEndPoint(platform::Error* error) {
    std::lock_guard lock(endPointsMutex_);
    return usableEndPoint(serverHost_.value_or(std::string()), defaultHostPort_, error);
}

std::optional<KTIPEndPoint> SessionStore::randomEndPoint(platform::Error* error) {
    std::lock_guard lock(endPointsMutex_);
    return usableEndPoint(defaultHostAddress_, defaultHostPort_, error);
}

std::unique_ptr<Session> SessionStore::openSession(platform::Error* error) {
    std::lock_guard lock(mainSessionLock_);
    // Tested under the lock: a caller that waited for another's connection attempt finds the
    // provider bound and goes straight to createSession.
    if (!sessionProvider_->isBound()) {
        std::optional<KTIPEndPoint> endPoint = currentEndPoint(error);
        if (!endPoint) {
            return nullptr;
        }
        platform::Error failure;
        // Each attempt gets a new lifecycle delegate, kept here so that it can be told of a
        // failure, which setEndPoint itself reports only through the error.
        auto lifecycle = std::make_shared<MainClientLifecycleDelegate>(
            eventBus_, userSessionHolder_, connectionRoles_);
        sessionProvider_->setEndPoint(*endPoint, lifecycle, &failure);
        if (failure.isSet()) {
            lifecycle->connectionFailed();
            platform::setError(error, std::move(failure));
            return nullptr;
        }
    }
    return sessionProvider_->createSession();
}

std::unique_ptr<Session> SessionStore::getCurrentSession() {
    // Takes no mainSessionLock_, so it does not wait for a connection attempt in progress.
    return sessionProvider_->createSession();
}

void SessionStore::endSession() {
    std::lock_guard lock(mainSessionLock_);
    if (sessionProvider_->isBound()) {
        sessionProvider_->end();
    }
}

std::unique_ptr<Session> SessionStore::openAnonymousSession(platform::Error* error) {
    std::optional<KTIPEndPoint> endPoint = randomEndPoint(error);
    if (!endPoint) {
        return nullptr;
    }
    // The temporary provider may go after this call, since the session holds the client itself.
    // createClient sets no delegate on that client, so its closing is not told to the main
    // lifecycle.
    return providerFactory_()->createAnonymousSession(*endPoint, error);
}

std::unique_ptr<Session> SessionStore::openBackgroundSession(platform::Error* error) {
    std::optional<KTIPEndPoint> endPoint = backgroundEndPoint(error);
    if (!endPoint) {
        return nullptr;
    }
    return providerFactory_()->createAnonymousSession(*endPoint, error);
}
