/*
 * Keeps the accounts in memory and creates and checks their password hashes. Loading reads the
 * whole file and passes its text to the JSON reader, which returns either a complete store or
 * nothing: one bad entry refuses the file. A hash is a text of four parts joined by "$", written
 * by hashForClientPassword and taken apart by parseHash, so those two have to change together.
 * Checking a password derives a key again with the stored salt and iteration count and compares
 * the keys.
 */
#include "server/AccountStore.h"

#include "platform/hex/Hex.h"
#include "toolkit/KTGUID.h"

#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ombrel::server {

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltSize = 16;
// Also the only key length parseHash accepts, so changing it makes every hash stored before
// unreadable.
constexpr std::size_t kKeySize = 32;

// Runs PBKDF2 with HMAC-SHA256; the time it takes grows with the iteration count. The result is
// raw bytes that may include zeros, hence the explicit lengths.
std::string derive(std::string_view password, std::string_view salt, int iterations) {
    std::string key(kKeySize, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1) {
        throw std::runtime_error("PBKDF2 failed");
    }
    return key;
}

struct ParsedHash {
    int iterations;
    std::string salt;
    std::string key;
};

// Splits a stored hash into its parts, or returns nothing if one is missing or malformed. For
// "pbkdf2-sha256$1000$<salt>$<key>" the four calls of take give the scheme, "1000", the salt and
// the key, so their order is the order of the format.
std::optional<ParsedHash> parseHash(std::string_view text) {
    auto take = [&text]() {
        auto end = text.find('$');
        std::string_view part = text.substr(0, end);
        // Once the text is used up, further calls give empty parts, which the checks below refuse.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        return part;
    };
    if (take() != kScheme) {
        return std::nullopt;
    }
    std::string_view iterationsText = take();
    int iterations = 0;
    for (char c : iterationsText) {
        // The limit is tested before the multiplication, so the largest value that can come out is
        // 10000000 * 10 + 9 = 100000009, which still fits an int.
        if (c < '0' || c > '9' || iterations > 10000000) {
            return std::nullopt;
        }
        iterations = iterations * 10 + (c - '0');
    }
    auto salt = platform::hex::decode(take());
    auto key = platform::hex::decode(take());
    // An empty iteration part leaves 0 and is refused here. The key length test is what lets
    // verify compare kKeySize bytes without checking again.
    if (iterations < 1 || !salt || salt->empty() || !key || key->size() != kKeySize) {
        return std::nullopt;
    }
    return ParsedHash{iterations, *salt, *key};
}

void fail(platform::Error* error, int code, std::string description) {
    platform::setError(error, platform::Error{std::string(AccountStore::kErrorDomain), code,
                                              std::move(description)});
}

}  // namespace

std::optional<AccountStore> AccountStore::load(const std::string& path, platform::Error* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        fail(error, kUnreadableFile, "cannot read the accounts file " + path);
        return std::nullopt;
    }
    std::stringstream content;
    // An empty file leaves empty text, which fromJson refuses as invalid content, not as
    // unreadable.
    content << file.rdbuf();
    return fromJson(content.str(), error);
}

std::optional<AccountStore> AccountStore::fromJson(std::string_view text, platform::Error* error) {
    // With the last argument false, malformed JSON gives a discarded value instead of an
    // exception.
    auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || !document.contains("accounts") ||
        !document["accounts"].is_array()) {
        fail(error, kInvalidContent, "the accounts file holds no \"accounts\" list");
        return std::nullopt;
    }
    AccountStore store;
    for (const auto& entry : document["accounts"]) {
        auto text = [&entry](const char* key) -> std::string {
            // The order matters: indexing a const JSON object with a key it lacks is undefined, so
            // contains has to come first. A missing or non-string field becomes an empty string,
            // which the checks below refuse for the login and the password.
            if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string()) {
                return {};
            }
            return entry[key].get<std::string>();
        };
        Account account;
        account.login = text("login");
        account.firstName = text("firstName");
        account.lastName = text("lastName");
        account.nickname = text("nickname");
        account.passwordHash = text("password");
        if (entry.is_object() && entry.contains("activated") && entry["activated"].is_boolean()) {
            account.activated = entry["activated"].get<bool>();
        }
        auto id = KTGUID::guidRef(text("id"));
        if (account.login.empty() || !id || !parseHash(account.passwordHash)) {
            fail(error, kInvalidContent,
                 "an account needs a login, a GUID id and a \"pbkdf2-sha256$\" password hash" +
                     (account.login.empty() ? std::string() : " (" + account.login + ")"));
            return std::nullopt;
        }
        account.userId = KTGUID::dataWithGUID(id);
        // Compared with the entries read so far, so the second of two clashing accounts is the one
        // that stops the load.
        if (store.findByLogin(account.login) || store.findById(account.userId)) {
            fail(error, kInvalidContent, "two accounts share the login or id of " + account.login);
            return std::nullopt;
        }
        store.accounts_.push_back(std::move(account));
    }
    return store;
}

// The pointer goes into the vector, so a later add may invalidate it. The login is compared byte
// for byte, so case counts.
const Account* AccountStore::findByLogin(std::string_view login) const {
    for (const auto& account : accounts_) {
        if (account.login == login) {
            return &account;
        }
    }
    return nullptr;
}

bool AccountStore::add(Account account) {
    if (findByLogin(account.login) || findById(account.userId)) {
        return false;
    }
    accounts_.push_back(std::move(account));
    return true;
}

// Changes the account in place; pointers from the find methods stay valid.
bool AccountStore::setPasswordHash(std::string_view userId, std::string passwordHash) {
    for (auto& account : accounts_) {
        if (account.userId == userId) {
            account.passwordHash = std::move(passwordHash);
            return true;
        }
    }
    return false;
}

const Account* AccountStore::findById(std::string_view userId) const {
    for (const auto& account : accounts_) {
        if (account.userId == userId) {
            return &account;
        }
    }
    return nullptr;
}

int AccountStore::iterations() const {
    int highest = 0;
    for (const auto& account : accounts_) {
        if (auto parsed = parseHash(account.passwordHash)) {
            highest = std::max(highest, parsed->iterations);
        }
    }
    return highest > 0 ? highest : kIterations;
}

bool AccountStore::verify(const Account& account, std::string_view clientPassword) {
    auto parsed = parseHash(account.passwordHash);
    if (!parsed) {
        return false;
    }
    // Uses the count stored with this hash, not kIterations, so accounts with different counts can
    // stand side by side.
    std::string key = derive(clientPassword, parsed->salt, parsed->iterations);
    return CRYPTO_memcmp(key.data(), parsed->key.data(), kKeySize) == 0;
}

std::string AccountStore::hashForPasswordText(std::string_view text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // The digest is raw bytes and may contain a zero, so its length is passed explicitly.
    return hashForClientPassword(
        std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string AccountStore::hashForClientPassword(std::string_view clientPassword, int iterations) {
    std::string salt(kSaltSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) !=
        1) {
        throw std::runtime_error("no random bytes for a salt");
    }
    // Salt and key are written in hex, which cannot contain the "$" that parseHash splits at.
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" +
           platform::hex::encode(salt) + "$" +
           platform::hex::encode(derive(clientPassword, salt, iterations));
}

}  // namespace ombrel::server
