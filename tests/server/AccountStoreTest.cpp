/*
 * Takes accounts from JSON text to a password verdict: a hash made by the store is put into an
 * accounts document, loaded, and then tried against the digests a client would send. Hashes are
 * made either from the client's SHA-1 digest or from the password text, while `verify` is given
 * the digest. A load, from a string or from a path, reports failure by an empty result and, when
 * the caller passes one, a filled error.
 */
#include "server/AccountStore.h"
#include "tests/server/TestClient.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ombrel::server::Account;
using ombrel::server::AccountStore;
using ombrel::testing::TestClient;

// Wraps the fields of one account, given without braces, in a whole document. A caller that ends
// with a hash must add the closing quote of its value.
std::string accountJson(const std::string& fields) {
    return R"({"accounts": [{)" + fields + "}]}";
}

TEST(AccountStore, VerifiesTheDigestTheClientSends) {
    std::string hash = AccountStore::hashForClientPassword(TestClient::sha1("secret"), 10);
    auto store = AccountStore::fromJson(
        accountJson(R"("login": "a@example.org", "id": "3F2504E0-4F89-41D3-9A0C-0305E82C3301",
                       "nickname": "a", "password": ")" +
                    hash + "\""),
        nullptr);
    ASSERT_TRUE(store);
    const Account* account = store->findByLogin("a@example.org");
    ASSERT_NE(account, nullptr);
    // The GUID's 32 hex digits are stored as 16 raw bytes, so `findById` takes those bytes and not
    // the text from the file.
    EXPECT_EQ(account->userId.size(), 16u);
    // Compares pointers: both lookups must lead to the same stored account, not to equal copies.
    EXPECT_EQ(store->findById(account->userId), account);
    EXPECT_TRUE(AccountStore::verify(*account, TestClient::sha1("secret")));
    EXPECT_FALSE(AccountStore::verify(*account, TestClient::sha1("Secret")));
    // The plain text is no substitute for its digest, and an empty digest must fail as well.
    EXPECT_FALSE(AccountStore::verify(*account, "secret"));
    EXPECT_FALSE(AccountStore::verify(*account, ""));
}

TEST(AccountStore, HashesAreSaltedAndHoldNoPassword) {
    std::string first = AccountStore::hashForPasswordText("secret");
    std::string second = AccountStore::hashForPasswordText("secret");
    EXPECT_NE(first, second);
    // A search from position 0 backwards can match only at the start, so this is a prefix test.
    EXPECT_EQ(first.rfind("pbkdf2-sha256$", 0), 0u);
    EXPECT_EQ(first.find("secret"), std::string::npos);
}

TEST(AccountStore, TheExampleFileLoadsWithItsDemoPasswords) {
    platform::Error error;
    // A relative path: the test must run from the directory that holds `server/`.
    auto store = AccountStore::load("server/accounts.example.json", &error);
    ASSERT_TRUE(store) << error.description;
    ASSERT_EQ(store->accounts().size(), 2u);
    const Account* alice = store->findByLogin("alice@example.org");
    const Account* bob = store->findByLogin("bob@example.org");
    ASSERT_TRUE(alice && bob);
    EXPECT_TRUE(AccountStore::verify(*alice, TestClient::sha1("alice-demo")));
    EXPECT_TRUE(AccountStore::verify(*bob, TestClient::sha1("bob-demo")));
    EXPECT_FALSE(AccountStore::verify(*alice, TestClient::sha1("bob-demo")));
}

TEST(AccountStore, BadFilesGiveAClearError) {
    // The hash is well formed, which is all a load looks at here, so each row fails for its own
    // defect.
    std::string hash = AccountStore::hashForClientPassword("x", 10);
    const std::string id = R"("id": "3F2504E0-4F89-41D3-9A0C-0305E82C3301")";
    struct Case {
        const char* name;
        std::string json;
    };
    const Case cases[] = {
        {"not JSON", "{accounts"},
        {"no list", R"({"users": []})"},
        {"no login", accountJson(id + R"(, "password": ")" + hash + "\"")},
        {"no id", accountJson(R"("login": "a", "password": ")" + hash + "\"")},
        {"bad id", accountJson(R"("login": "a", "id": "nope", "password": ")" + hash + "\"")},
        {"password in the clear", accountJson(R"("login": "a", )" + id + R"(, "password": "x")")},
        {"bad salt",
         accountJson(R"("login": "a", )" + id + R"(, "password": "pbkdf2-sha256$10$zz$00")")},
        {"same login twice",
         R"({"accounts": [{"login": "a", )" + id + R"(, "password": ")" + hash +
             R"("}, {"login": "a", "id": "8A1F3C2B-7D6E-4B5A-9C8D-1E2F3A4B5C6D", "password": ")" +
             hash + R"("}]})"},
    };
    for (const auto& c : cases) {
        // A fresh error for each row, so that values left by the previous one cannot pass the
        // checks.
        platform::Error error;
        EXPECT_FALSE(AccountStore::fromJson(c.json, &error)) << c.name;
        EXPECT_EQ(error.domain, AccountStore::kErrorDomain) << c.name;
        EXPECT_EQ(error.code, AccountStore::kInvalidContent) << c.name;
    }
    platform::Error error;
    EXPECT_FALSE(AccountStore::load("/nonexistent/accounts.json", &error));
    // An unreadable path has its own code, apart from that of bad content.
    EXPECT_EQ(error.code, AccountStore::kUnreadableFile);
}

}  // namespace
