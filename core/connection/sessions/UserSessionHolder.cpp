/*
 * Keeps the user's log-in state behind one mutex and updates the user id from bus events. Getters
 * return copies made under the lock, so a caller never holds a reference into guarded state. Each
 * call is atomic by itself, but two calls in a row may see different states.
 */
#include "core/connection/sessions/UserSessionHolder.h"

#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"

std::shared_ptr<UserSessionHolder> UserSessionHolder::create(std::shared_ptr<KTEventBus> bus) {
    // Built before listening starts, because the bus is given the shared pointer. The bus pointer
    // is copied here since it is still used below.
    std::shared_ptr<UserSessionHolder> holder(new UserSessionHolder(bus));
    if (bus) {
        bus->addListener(holder, AuthenticatedMonitorEvent::classEventType());
        bus->addListener(holder, ConnectionClosedMonitorEvent::classEventType());
    }
    return holder;
}

UserSessionHolder::UserSessionHolder(std::shared_ptr<KTEventBus> bus)
    : bus_(std::move(bus)), randomDemoUserId_(KTGUID::random()) {}

UserSessionHolder::~UserSessionHolder() {
    if (bus_) {
        // Uses the raw pointer, as shared_from_this() cannot give a new owner during destruction.
        bus_->removeListener(this, AuthenticatedMonitorEvent::classEventType());
        bus_->removeListener(this, ConnectionClosedMonitorEvent::classEventType());
    }
}

// Only the user id changes here: the token, login and authentication type survive a close. Other
// events, and a null one, match neither cast and are ignored.
void UserSessionHolder::eventBus(KTEventBus&, const std::shared_ptr<const KTEvent>& event) {
    if (auto authenticated = std::dynamic_pointer_cast<const AuthenticatedMonitorEvent>(event)) {
        setUserId(authenticated->userId);
    } else if (std::dynamic_pointer_cast<const ConnectionClosedMonitorEvent>(event)) {
        setUserId(std::nullopt);
    }
}

bool UserSessionHolder::isFirstLogin() const {
    std::lock_guard lock(mutex_);
    return isFirstLogin_;
}

void UserSessionHolder::setIsFirstLogin(bool isFirstLogin) {
    std::lock_guard lock(mutex_);
    isFirstLogin_ = isFirstLogin;
}

std::int32_t UserSessionHolder::authenticationType() const {
    std::lock_guard lock(mutex_);
    return authenticationType_;
}

void UserSessionHolder::setAuthenticationType(std::int32_t authenticationType) {
    std::lock_guard lock(mutex_);
    authenticationType_ = authenticationType;
}

std::optional<KTGUID> UserSessionHolder::sessionToken() const {
    std::lock_guard lock(mutex_);
    return sessionToken_;
}

void UserSessionHolder::setSessionToken(std::optional<KTGUID> sessionToken) {
    std::lock_guard lock(mutex_);
    sessionToken_ = sessionToken;
}

std::string UserSessionHolder::login() const {
    std::lock_guard lock(mutex_);
    return login_;
}

void UserSessionHolder::setLogin(std::string login) {
    std::lock_guard lock(mutex_);
    login_ = std::move(login);
}

std::optional<KTGUID> UserSessionHolder::userId() const {
    std::lock_guard lock(mutex_);
    return userId_;
}

void UserSessionHolder::setUserId(std::optional<KTGUID> userId) {
    std::lock_guard lock(mutex_);
    userId_ = userId;
}

bool UserSessionHolder::isConnected() const {
    // Goes through the getter without locking first, since mutex_ is not recursive.
    return userId().has_value();
}

KTGUID UserSessionHolder::demoUserId() const {
    // Reads the user id once, so a log-out in between cannot leave it empty after a test. The
    // random id is constant and needs no lock.
    return userId().value_or(randomDemoUserId_);
}

bool UserSessionHolder::isConnectedWithOmbrel() const {
    // Zero is also the initial value, so this is true before any type has been set; after
    // setAuthenticationType(2) it is false.
    return authenticationType() == 0;
}
