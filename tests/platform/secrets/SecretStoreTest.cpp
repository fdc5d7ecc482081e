/*
 * Runs one set of tests against an in-memory store and a Secret Service store through their common
 * interface, then adds tests for the latter alone: items kept apart by service, and bytes that are
 * not text refused. The parameter carries a factory, so SetUp makes a new store for each test and
 * TearDown removes both accounts the tests write. Whatever needs the keyring skips itself unless
 * the environment says that a private one is running.
 */
#include "platform/secrets/LibsecretStore.h"
#include "platform/secrets/MemorySecretStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using platform::secrets::LibsecretStore;
using platform::secrets::MemorySecretStore;
using platform::secrets::SecretStore;

// The Secret Service cases run only on the private bus that
// run-under-private-keyring.sh starts: never against the user's own keyring.
bool privateKeyringAvailable() {
    // Unset, empty or any value but exactly "1" counts as no private keyring, so skipping is the
    // default.
    const char* flag = std::getenv("OMBREL_PRIVATE_KEYRING");
    return flag != nullptr && std::string(flag) == "1";
}

struct StoreKind {
    std::string name;
    std::function<std::unique_ptr<SecretStore>(const std::string& service)> make;
    bool needsKeyring;
};

void PrintTo(const StoreKind& kind, std::ostream* out) {
    *out << kind.name;
}

class SecretStoreTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the factory does not run for a skipped case.
        if (GetParam().needsKeyring && !privateKeyringAvailable()) {
            GTEST_SKIP() << "runs only on a private keyring (see run-under-private-keyring.sh)";
        }
        store_ = GetParam().make("ombrel-test");
    }
    void TearDown() override {
        // TearDown runs after a skip too, and then `store_` is null. Keyring items outlive the
        // store object, so one left behind would still be there for the next test.
        if (store_) {
            store_->remove("login");
            store_->remove("password");
        }
    }
    std::unique_ptr<SecretStore> store_;
};

TEST_P(SecretStoreTest, MissingItemReadsAsNone) {
    platform::Error error;
    EXPECT_FALSE(store_->read("login", &error).has_value());
    // A missing item is told apart from a failed read by the error, which stays empty.
    EXPECT_TRUE(error.domain.empty());
    EXPECT_FALSE(store_->remove("login"));
}

TEST_P(SecretStoreTest, StoresReplacesAndRemovesPerAccount) {
    ASSERT_TRUE(store_->write("login", "ada@example.org"));
    ASSERT_TRUE(store_->write("password", "p\xC3\xA4ssw\xC3\xB6rd \xE2\x9C\x93"));
    EXPECT_EQ(store_->read("login"), "ada@example.org");
    EXPECT_EQ(store_->read("password"), "p\xC3\xA4ssw\xC3\xB6rd \xE2\x9C\x93");

    ASSERT_TRUE(store_->write("login", "grace@example.org"));
    EXPECT_EQ(store_->read("login"), "grace@example.org");

    EXPECT_TRUE(store_->remove("login"));
    EXPECT_FALSE(store_->read("login").has_value());
    EXPECT_FALSE(store_->remove("login"));
    EXPECT_TRUE(store_->read("password").has_value());
}

TEST_P(SecretStoreTest, AttributesNameTheAccount) {
    auto attributes = store_->attributes("login");
    EXPECT_EQ(attributes.at("account"), "login");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, SecretStoreTest,
    ::testing::Values(
        StoreKind{"Memory",
                  [](const std::string&) { return std::make_unique<MemorySecretStore>(); }, false},
        StoreKind{
            "Libsecret",
            [](const std::string& service) { return std::make_unique<LibsecretStore>(service); },
            true}),
    [](const auto& info) { return info.param.name; });

class LibsecretStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!privateKeyringAvailable()) {
            GTEST_SKIP() << "runs only on a private keyring (see run-under-private-keyring.sh)";
        }
    }
};

TEST_F(LibsecretStoreTest, ServicesKeepTheirItemsApart) {
    LibsecretStore client("ombrel-test-a");
    LibsecretStore other("ombrel-test-b");
    ASSERT_TRUE(client.write("login", "mine"));
    EXPECT_FALSE(other.read("login").has_value());
    // The refused remove must also leave the first service's item alone, which the next read
    // confirms.
    EXPECT_FALSE(other.remove("login"));
    EXPECT_EQ(client.read("login"), "mine");
    EXPECT_TRUE(client.remove("login"));
    EXPECT_EQ(client.attributes("login").at("service"), "ombrel-test-a");
}

TEST_F(LibsecretStoreTest, RefusesBytesThatAreNotText) {
    LibsecretStore store("ombrel-test");
    platform::Error error;
    // The bytes 0xFF and 0xFE never occur in UTF-8.
    EXPECT_FALSE(store.write("password", std::string("\xFF\xFE", 2), &error));
    EXPECT_EQ(error.domain, platform::secrets::kErrorDomain);
    EXPECT_FALSE(store.read("password").has_value());
}

}  // namespace
