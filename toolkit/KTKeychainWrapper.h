#pragma once

#include "platform/secrets/SecretStore.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Short secret texts (the saved login and password) in the user's protected
// credential store, one item per identifier ("login", "password"). Values are
// never logged. The store is the Secret Service unless one is set (tests set an
// in-memory one).
class KTKeychainWrapper {
  public:
    KTKeychainWrapper() = delete;

    static std::shared_ptr<platform::secrets::SecretStore> store();
    static void setStore(std::shared_ptr<platform::secrets::SecretStore> store);

    // The stored value as text, or none when no item exists.
    static std::optional<std::string> keychainStringFromMatchingIdentifier(
        std::string_view identifier);
    // The stored value's bytes, or none.
    static std::optional<std::string> searchKeychainCopyMatchingIdentifier(
        std::string_view identifier);
    // The attributes that designate the identifier's item.
    static std::map<std::string, std::string> setupSearchDirectoryForIdentifier(
        std::string_view identifier);
    // Stores a new item; false when one already exists or the store refuses.
    static bool createKeychainValue(std::string_view value, std::string_view identifier);
    // Replaces the value of the existing item; false when there is none.
    static bool updateKeychainValue(std::string_view value, std::string_view identifier);
    // Removes the item; nothing when there is none.
    static void deleteItemFromKeychainWithIdentifier(std::string_view identifier);

    // The 32-byte SHA-256 of the text's UTF-8 bytes.
    static std::string computeSHA256DigestForString(std::string_view text);

  private:
    // Writes the item when its presence is `existing`.
    static bool writeItem(std::string_view value, std::string_view identifier, bool existing);
};
