/*
 * Runs the static keychain calls against an in-memory store. The wrapper holds its store in shared
 * state, so each test gets a new one and clears it afterwards. An item is created, updated and
 * deleted while the log is captured, to show that stored values stay out of it.
 */
#include "platform/log/Log.h"
#include "platform/secrets/MemorySecretStore.h"
#include "toolkit/KTKeychainWrapper.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class KeychainWrapperTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KTKeychainWrapper::setStore(std::make_shared<platform::secrets::MemorySecretStore>());
    }
    void TearDown() override { KTKeychainWrapper::setStore(nullptr); }
};

TEST_F(KeychainWrapperTest, ItemsAreCreatedUpdatedAndDeleted) {
    platform::log::ScopedCapture capture;
    EXPECT_FALSE(KTKeychainWrapper::keychainStringFromMatchingIdentifier("login"));
    // Updating does not create: with no such item it fails, and the lookup still finds nothing.
    EXPECT_FALSE(KTKeychainWrapper::updateKeychainValue("ada", "login"));
    EXPECT_FALSE(KTKeychainWrapper::keychainStringFromMatchingIdentifier("login"));

    EXPECT_TRUE(KTKeychainWrapper::createKeychainValue("ada@example.org", "login"));
    // Creating does not overwrite, so the first value is still there below.
    EXPECT_FALSE(KTKeychainWrapper::createKeychainValue("other", "login"));
    EXPECT_TRUE(KTKeychainWrapper::createKeychainValue("s3cr\xC3\xA9t", "password"));
    EXPECT_EQ(KTKeychainWrapper::keychainStringFromMatchingIdentifier("login"), "ada@example.org");

    EXPECT_TRUE(KTKeychainWrapper::updateKeychainValue("n3w", "password"));
    EXPECT_EQ(KTKeychainWrapper::searchKeychainCopyMatchingIdentifier("password"), "n3w");

    KTKeychainWrapper::deleteItemFromKeychainWithIdentifier("password");
    // A repeated delete finds nothing and must do no harm.
    KTKeychainWrapper::deleteItemFromKeychainWithIdentifier("password");
    EXPECT_FALSE(KTKeychainWrapper::keychainStringFromMatchingIdentifier("password"));
    EXPECT_TRUE(KTKeychainWrapper::keychainStringFromMatchingIdentifier("login"));

    // "s3cr" is the plain start of the first password, so it would match however the bytes after
    // it were logged.
    for (const char* secret : {"s3cr", "n3w", "ada@example.org"}) {
        EXPECT_FALSE(capture.sink().contains(secret)) << "a stored value reached the log";
    }
    EXPECT_EQ(KTKeychainWrapper::setupSearchDirectoryForIdentifier("login").at("account"), "login");
    // SHA-256 gives 256 bits, so the raw digest has 32 bytes, not 64 hex digits.
    EXPECT_EQ(KTKeychainWrapper::computeSHA256DigestForString("abc").size(), 32u);
}

}  // namespace
