/*
 * Holds the scripted log-in answers behind one mutex. Setters replace a value whole and getters
 * hand out copies, so no reference to the guarded state outlives the lock.
 */
#include "server/LoginScript.h"

namespace ombrel::server {

void LoginScript::setVersionAnswer(VersionAnswer answer) {
    std::lock_guard lock(mutex_);
    versionAnswer_ = std::move(answer);
}

LoginScript::VersionAnswer LoginScript::versionAnswer() const {
    std::lock_guard lock(mutex_);
    return versionAnswer_;
}

void LoginScript::refuseTokenLogIns(int count, int cause) {
    std::lock_guard lock(mutex_);
    tokenRefusals_ = count;
    tokenRefusalCause_ = cause;
}

std::optional<int> LoginScript::takeTokenRefusal() {
    std::lock_guard lock(mutex_);
    // After refuseTokenLogIns(2, 7), two calls return 7 and the third returns none; a zero or
    // negative count refuses nothing.
    if (tokenRefusals_ <= 0) {
        return std::nullopt;
    }
    --tokenRefusals_;
    return tokenRefusalCause_;
}

void LoginScript::setExternalLogIn(ExternalLogIn script) {
    std::lock_guard lock(mutex_);
    externalLogIn_ = std::move(script);
}

std::optional<LoginScript::ExternalLogIn> LoginScript::externalLogIn() const {
    std::lock_guard lock(mutex_);
    return externalLogIn_;
}

void LoginScript::clear() {
    std::lock_guard lock(mutex_);
    versionAnswer_ = {};
    // The cause can keep its old value: it is read only while the count is positive.
    tokenRefusals_ = 0;
    externalLogIn_.reset();
}

}  // namespace ombrel::server
