#pragma once

#include "platform/error/Error.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel::server {

// One account of the accounts file. `userId` is the 16 wire bytes of its GUID.
struct Account {
    std::string login;
    std::string userId;
    std::string firstName;
    std::string lastName;
    std::string nickname;
    // "pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>", derived from what the
    // client sends as the password: the SHA-1 digest of its UTF-8 text.
    std::string passwordHash;
    // An account whose activation mail was never answered: its log-ins are refused.
    bool activated = true;
};

// The accounts the server knows, read once from a JSON file:
//   {"accounts": [{"login": "...", "id": "<GUID text>", "firstName": "...",
//                  "lastName": "...", "nickname": "...", "password": "pbkdf2-sha256$...",
//                  "activated": false}]}
// An account without "activated" is activated.
class AccountStore {
  public:
    static constexpr std::string_view kErrorDomain = "AccountStoreErrorDomain";
    static constexpr int kUnreadableFile = 1;
    static constexpr int kInvalidContent = 2;

    static std::optional<AccountStore> load(const std::string& path, platform::Error* error);
    static std::optional<AccountStore> fromJson(std::string_view text, platform::Error* error);

    const std::vector<Account>& accounts() const { return accounts_; }
    const Account* findByLogin(std::string_view login) const;
    const Account* findById(std::string_view userId) const;
    // The iteration count of the stored hashes (the highest), or kIterations when the
    // store is empty: what a check of an unknown login must cost.
    int iterations() const;

    // A registration of this run; false when the login or the id is taken.
    bool add(Account account);
    // Replaces the stored hash of the account; false when there is none.
    bool setPasswordHash(std::string_view userId, std::string passwordHash);

    // Whether `clientPassword` (the digest the client sends) matches the stored hash.
    // The comparison takes the same time wherever the keys differ.
    static bool verify(const Account& account, std::string_view clientPassword);

    // A new salted hash of the password typed as `text`, as the accounts file stores it.
    static std::string hashForPasswordText(std::string_view text);
    // The same from the digest the client sends.
    static std::string hashForClientPassword(std::string_view clientPassword,
                                             int iterations = kIterations);

    static constexpr int kIterations = 100000;

  private:
    std::vector<Account> accounts_;
};

}  // namespace ombrel::server
