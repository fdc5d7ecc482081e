/*
 * Keeps small values across restarts in two stores: plain ones in the user defaults, credentials
 * in the keychain wrapper. Writes of plain values go through writeDefault, which sets and then
 * synchronises, and string reads go through defaultString; credentials are written through
 * storeSecret. Checkpoints are arrays in the user defaults, one per key, listing the ids of the
 * users who passed, so several accounts on one device are told apart. The class caches nothing, so
 * each read asks the store again.
 */
#include "core/services/PersistenceService.h"

#include "core/connection/sessions/UserSessionHolder.h"
#include "platform/hex/Hex.h"
#include "platform/log/Log.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTKeychainWrapper.h"

#include <atomic>

namespace {

constexpr std::string_view kTag = "PersistenceService";

// Creates the item or replaces its value. One warning per run when the store
// refuses: the credential is then simply not kept.
void storeSecret(std::string_view value, std::string_view identifier) {
    // Updating and creating are separate calls, so a search for the identifier decides which of
    // them applies.
    const bool stored = KTKeychainWrapper::searchKeychainCopyMatchingIdentifier(identifier)
                            ? KTKeychainWrapper::updateKeychainValue(value, identifier)
                            : KTKeychainWrapper::createKeychainValue(value, identifier);
    static std::atomic<bool> warned{false};
    // The exchange runs only after a failed store, because && stops early. The first failure gets
    // false and logs; later ones get true and stay silent, also when two threads fail at once.
    if (!stored && !warned.exchange(true)) {
        platform::log::warning(kTag,
                               "No protected credential store is reachable: credentials are "
                               "not kept");
    }
}

}  // namespace

void PersistenceService::writeDefault(std::string_view key, nlohmann::json value) {
    userDefaults->setValue(key, std::move(value));
    platform::Error error;
    // A failed write is logged and not reported to the caller.
    if (!userDefaults->synchronize(&error)) {
        platform::log::warning(kTag,
                               "The user defaults could not be written: " + error.description);
    }
}

std::optional<std::string> PersistenceService::defaultString(std::string_view key) const {
    auto value = userDefaults->value(key);
    // A value of another JSON type counts as missing, since get<std::string>() would throw on it.
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::string PersistenceService::getDeviceIdentifier() {
    std::string identifier = defaultString(kDeviceIdKey).value_or("");
    // A missing, non-string or empty value all lead here, so the answer is never an empty text.
    // The new GUID is stored at once so that later calls find the same one.
    if (identifier.empty()) {
        identifier = KTGUID::random().string();
        writeDefault(kDeviceIdKey, identifier);
    }
    platform::log::info(kTag, "deviceIdentifier:" + identifier);
    return identifier;
}

std::optional<std::string> PersistenceService::getPushToken() const {
    auto token = defaultString(kPushTokenKey);
    platform::log::info(kTag, "pushToken:" + token.value_or("(null)"));
    return token;
}

void PersistenceService::savePushToken(const std::optional<std::string>& tokenBytes) {
    if (!tokenBytes) {
        platform::log::info(kTag, "nil push Token");
        return;
    }
    // Each byte becomes two digits: the bytes 0x0A 0xFF are stored as "0aff". This keeps arbitrary
    // bytes valid as a JSON string.
    const std::string token = platform::hex::encode(*tokenBytes);
    platform::log::info(kTag, "devicePushToken:" + token);
    writeDefault(kPushTokenKey, token);
}

std::optional<std::string> PersistenceService::getSessionToken() const {
    return KTKeychainWrapper::keychainStringFromMatchingIdentifier(kSessionTokenKey);
}

void PersistenceService::saveSessionToken(const std::string& sessionToken) {
    storeSecret(sessionToken, kSessionTokenKey);
}

void PersistenceService::removeSessionToken() {
    KTKeychainWrapper::deleteItemFromKeychainWithIdentifier(kSessionTokenKey);
}

void PersistenceService::saveLogin(const std::string& login, const std::string& password) {
    // The login is kept twice under the same key, once in each store. getLogin reads the
    // credential store's copy, so it answers none when that store refused the login.
    writeDefault(kLoginKey, login);
    storeSecret(login, kLoginKey);
    storeSecret(password, kPasswordKey);
}

std::optional<std::string> PersistenceService::getLogin() const {
    return KTKeychainWrapper::keychainStringFromMatchingIdentifier(kLoginKey);
}

std::optional<std::string> PersistenceService::getPassword() const {
    return KTKeychainWrapper::keychainStringFromMatchingIdentifier(kPasswordKey);
}

void PersistenceService::removeLoginAndPassword() {
    // Only the credential store is cleared; the login's copy in the user defaults stays.
    KTKeychainWrapper::deleteItemFromKeychainWithIdentifier(kLoginKey);
    KTKeychainWrapper::deleteItemFromKeychainWithIdentifier(kPasswordKey);
}

void PersistenceService::createOrUpdateValue(const std::optional<nlohmann::json>& value,
                                             std::string_view key) {
    if (key.empty()) {
        return;
    }
    // None removes the key, whereas a JSON null inside the optional is a value and gets written.
    if (!value) {
        userDefaults->removeValue(key);
        userDefaults->synchronize();
        return;
    }
    writeDefault(key, *value);
}

std::optional<std::string> PersistenceService::currentUserIdText() const {
    if (!userSessionHolder) {
        return std::nullopt;
    }
    auto userId = userSessionHolder->userId();
    return userId ? std::optional(userId->string()) : std::nullopt;
}

bool PersistenceService::hasAlreadyPassedCheckpoint(std::string_view key) const {
    auto user = currentUserIdText();
    auto users = userDefaults->value(key);
    // No logged-in user, no stored value and a value that is no array all count as not passed.
    if (!user || !users || !users->is_array()) {
        return false;
    }
    for (const auto& entry : *users) {
        if (entry.is_string() && entry.get<std::string>() == *user) {
            return true;
        }
    }
    return false;
}

void PersistenceService::setHasAlreadyPassedCheckpoint(std::string_view key) {
    auto user = currentUserIdText();
    // The second test keeps each id in the list once, so repeated calls write nothing.
    if (!user || hasAlreadyPassedCheckpoint(key)) {
        return;
    }
    auto stored = userDefaults->value(key);
    // Other users' ids are kept: with ["A"] stored and B logged in, ["A","B"] is written. A stored
    // value that is no array is replaced by a new list.
    nlohmann::json users = stored && stored->is_array() ? *stored : nlohmann::json::array();
    users.push_back(*user);
    writeDefault(key, std::move(users));
}
