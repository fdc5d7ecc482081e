#pragma once

#include "core/connection/sessions/UserSessionHolder.h"
#include "core/services/MessagingService.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What must survive a restart: the device's identity, the push token, the saved
// credentials and per-user markers of one-time work. Plain values go to the user
// defaults, each write synchronised at once; the session token, the login and the
// password go to the protected credential store only. When no credential store is
// reachable nothing secret is stored (there is never a file fallback) and one
// warning says so. No value of the credential store reaches a log line.
//
// Every instance reads and writes the same stores, so instances are interchangeable.
class PersistenceService : public MessagingService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<PersistenceService>& in) {
        in.inherit<MessagingService>();
        in.property("userDefaults", &PersistenceService::userDefaults);
        in.property("userSessionHolder", &PersistenceService::userSessionHolder);
    }

    static constexpr std::string_view kDeviceIdKey = "deviceId";
    static constexpr std::string_view kPushTokenKey = "pushToken";
    static constexpr std::string_view kSessionTokenKey = "sessionToken";
    static constexpr std::string_view kLoginKey = "login";
    static constexpr std::string_view kPasswordKey = "password";
    static constexpr std::string_view kOldDatasCleanedKey = "oldDatasCleaned";
    static constexpr std::string_view kAddressBookSyncKey = "abSyncIds";

    // The installation's GUID text, made and stored on first use.
    std::string getDeviceIdentifier();

    std::optional<std::string> getPushToken() const;
    // Stores the token's bytes as lower-case hexadecimal digits; none stores nothing.
    void savePushToken(const std::optional<std::string>& tokenBytes);

    std::optional<std::string> getSessionToken() const;
    void saveSessionToken(const std::string& sessionToken);
    void removeSessionToken();

    // The login also goes to the user defaults, for the log-in screen's field; the
    // password only to the credential store.
    void saveLogin(const std::string& login, const std::string& password);
    std::optional<std::string> getLogin() const;
    std::optional<std::string> getPassword() const;
    void removeLoginAndPassword();

    // Sets (none: removes) a plain value; an empty key does nothing.
    void createOrUpdateValue(const std::optional<nlohmann::json>& value, std::string_view key);

    // Whether the logged-in user has passed the checkpoint; NO without a user.
    bool hasAlreadyPassedCheckpoint(std::string_view key) const;
    void setHasAlreadyPassedCheckpoint(std::string_view key);
    bool hasAlreadyCleanOldDatas() const { return hasAlreadyPassedCheckpoint(kOldDatasCleanedKey); }
    void setHasAlreadyCleanedOldDatas() { setHasAlreadyPassedCheckpoint(kOldDatasCleanedKey); }
    bool hasAlreadySyncAddressBook() const {
        return hasAlreadyPassedCheckpoint(kAddressBookSyncKey);
    }
    void setHasAlreadySyncAddressBook() { setHasAlreadyPassedCheckpoint(kAddressBookSyncKey); }

    std::shared_ptr<platform::defaults::UserDefaults> userDefaults;
    std::shared_ptr<UserSessionHolder> userSessionHolder;

  private:
    void writeDefault(std::string_view key, nlohmann::json value);
    std::optional<std::string> defaultString(std::string_view key) const;
    std::optional<std::string> currentUserIdText() const;
};
