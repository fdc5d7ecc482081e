/*
 * Checks where PersistenceService puts each kind of value: a JSON defaults file in a temporary
 * folder or a credential store. The store is reached through KTKeychainWrapper, which is shared by
 * the whole program, so SetUp remembers the earlier store and TearDown puts it back. Services made
 * by newService() share only the file, the store and the user holder, so a value read through a
 * second one did not come from the first one's memory. The parameterised tests run once per
 * StoreKind; the last test stands apart, with a store that refuses to work.
 */
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/services/PersistenceService.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "platform/di/Container.h"
#include "platform/error/PlatformErrors.h"
#include "platform/hex/Hex.h"
#include "platform/log/Log.h"
#include "platform/secrets/LibsecretStore.h"
#include "platform/secrets/MemorySecretStore.h"
#include "toolkit/KTCrypto.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTKeychainWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::defaults::JsonFileDefaults;

// Set by run-under-private-keyring.sh, which gives the program a keyring of its own.
bool privateKeyringAvailable() {
    const char* flag = std::getenv("OMBREL_PRIVATE_KEYRING");
    // The null test comes first because building a std::string from a null pointer is undefined.
    // The match is exact: "1" enables the keyring cases, while "true" or an unset variable leaves
    // them skipped.
    return flag != nullptr && std::string(flag) == "1";
}

// A credential store that cannot be reached: every call fails as the Secret
// Service does without a session bus.
class UnreachableSecretStore final : public platform::secrets::SecretStore {
  public:
    std::optional<std::string> read(std::string_view, platform::Error* error) override {
        refuse(error);
        return std::nullopt;
    }
    bool write(std::string_view, std::string_view, platform::Error* error) override {
        refuse(error);
        return false;
    }
    bool remove(std::string_view, platform::Error* error) override {
        refuse(error);
        return false;
    }
    // There is no error argument here, so an empty map is the one way to answer.
    std::map<std::string, std::string> attributes(std::string_view) const override { return {}; }

  private:
    static void refuse(platform::Error* error) {
        platform::setError(error, platform::Error(platform::secrets::kErrorDomain,
                                                  platform::secrets::SecretStoreError::Refused,
                                                  "no Secret Service on the bus"));
    }
};

// One parameter of the suite. It holds a factory and not a store, so each test gets a store object
// of its own and a skipped case never builds one.
struct StoreKind {
    std::string name;
    std::function<std::shared_ptr<platform::secrets::SecretStore>()> make;
    bool needsKeyring = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages, in place
// of the raw bytes of the struct.
void PrintTo(const StoreKind& kind, std::ostream* os) {
    *os << kind.name;
}

// A defaults file in a folder of its own and a credential store per case; the
// container of each service is the test's own.
class PersistenceServiceTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        // This comes before any change to shared state, because GTEST_SKIP returns from SetUp at
        // once while TearDown still runs.
        if (GetParam().needsKeyring && !privateKeyringAvailable()) {
            GTEST_SKIP() << "runs only on a private keyring (see run-under-private-keyring.sh)";
        }
        platform::log::setDefaultSinksEnabled(false);
        // The random part keeps runs in parallel apart and makes each test begin without a
        // defaults file.
        folder_ = fs::temp_directory_path() / ("ombrel-persistence-" + KTGUID::random().string());
        fs::create_directories(folder_);
        // Read before the next line replaces it. TearDown also takes a set pointer as the sign
        // that SetUp got this far.
        previousStore_ = KTKeychainWrapper::store();
        KTKeychainWrapper::setStore(GetParam().make());
        // One holder serves all services of a test, so a user id set on it is seen by each of
        // them.
        holder_ = UserSessionHolder::create(nullptr);
    }
    void TearDown() override {
        // After a skip the pointer was never assigned, and there is no store, folder or log
        // setting to undo.
        if (!previousStore_) {
            return;
        }
        // The items go while the test's own store is still installed; after the setStore below,
        // these calls would reach the previous store. Keyring items outlive the store object and
        // would otherwise be met by the next test.
        for (const char* key : {"sessionToken", "login", "password"}) {
            KTKeychainWrapper::deleteItemFromKeychainWithIdentifier(key);
        }
        KTKeychainWrapper::setStore(previousStore_);
        fs::remove_all(folder_);
        platform::log::setDefaultSinksEnabled(true);
    }

    fs::path defaultsPath() const { return folder_ / "defaults.json"; }

    // A new service over the defaults file as it is on disk now.
    std::shared_ptr<PersistenceService> newService() {
        // A container made for this one call has no earlier service to hand out, so object() has
        // to build one.
        platform::di::Container container;
        container.registerInstance<platform::defaults::UserDefaults>(
            std::make_shared<JsonFileDefaults>(defaultsPath()));
        container.registerInstance(holder_);
        return container.object<PersistenceService>();
    }

    // A file that does not exist yet gives an empty text, so a search for an entry in it simply
    // finds nothing.
    std::string defaultsFileText() const {
        std::ifstream file(defaultsPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    fs::path folder_;
    std::shared_ptr<platform::secrets::SecretStore> previousStore_;
    std::shared_ptr<UserSessionHolder> holder_;
};

TEST_P(PersistenceServiceTest, TheDeviceIdIsMadeOnceAndReadBackFromTheReopenedFile) {
    const std::string id = newService()->getDeviceIdentifier();
    ASSERT_TRUE(KTGUID::guidRef(id).has_value()) << id;
    // The second service has only what the first one left behind, so an equal id means it was
    // stored and not made anew.
    EXPECT_EQ(newService()->getDeviceIdentifier(), id);
    EXPECT_NE(defaultsFileText().find(id), std::string::npos) << "written at once";
}

TEST_P(PersistenceServiceTest, APushTokenIsStoredAsLowerCaseHex) {
    auto service = newService();
    // Saving no token is a valid call and leaves the getter empty.
    service->savePushToken(std::nullopt);
    EXPECT_FALSE(service->getPushToken().has_value());
    // The length is given because a token is bytes and not text. Eight bytes become sixteen
    // digits, and the first, 0x0a, must keep its leading zero as "0a".
    service->savePushToken(std::string("\x0a\x1b\x2c\x3d\x4e\x5f\x6a\x7b", 8));
    EXPECT_EQ(newService()->getPushToken(), "0a1b2c3d4e5f6a7b");
}

TEST_P(PersistenceServiceTest, CredentialsLiveInTheProtectedStoreOnlyAndLeaveIt) {
    const std::string token = KTGUID::random().string();
    const std::string password = "correct horse battery";
    {
        // The capture spans just the saving, the moment when the service handles both secrets in
        // the clear, and ends with this block.
        platform::log::ScopedCapture capture;
        auto service = newService();
        service->saveSessionToken(token);
        service->saveLogin("someone@example.test", password);
        for (const auto& line : capture.sink().lines()) {
            EXPECT_EQ(line.text.find(password), std::string::npos) << line.text;
            EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
        }
    }
    auto service = newService();
    EXPECT_EQ(service->getSessionToken(), token);
    EXPECT_EQ(service->getLogin(), "someone@example.test");
    EXPECT_EQ(service->getPassword(), password);

    const std::string file = defaultsFileText();
    EXPECT_NE(file.find("someone@example.test"), std::string::npos) << "the log-in screen's copy";
    EXPECT_EQ(file.find(password), std::string::npos);
    // The plain search above would miss a password written as hex digits, so that form is looked
    // for as well.
    EXPECT_EQ(file.find(platform::hex::encode(KTCrypto::encodedDataWithString(password))),
              std::string::npos);
    EXPECT_EQ(file.find(token), std::string::npos);

    // Saving again replaces the items.
    service->saveSessionToken("second");
    // The new value is no GUID, which shows that the token is kept as plain text, whatever its
    // form.
    EXPECT_EQ(newService()->getSessionToken(), "second");

    service->removeSessionToken();
    service->removeLoginAndPassword();
    EXPECT_FALSE(service->getSessionToken().has_value());
    // The login must read as absent even though saving it also put a copy in the defaults file.
    EXPECT_FALSE(service->getLogin().has_value());
    EXPECT_FALSE(service->getPassword().has_value());
}

TEST_P(PersistenceServiceTest, ACheckpointIsPassedPerUser) {
    auto service = newService();
    EXPECT_FALSE(service->hasAlreadySyncAddressBook()) << "nobody logged in";
    service->setHasAlreadySyncAddressBook();
    // With no user to file it under, the checkpoint just set leaves no entry behind.
    EXPECT_FALSE(defaultsFileText().find("abSyncIds") != std::string::npos);

    const KTGUID first = KTGUID::random();
    holder_->setUserId(first);
    EXPECT_FALSE(service->hasAlreadySyncAddressBook());
    service->setHasAlreadySyncAddressBook();
    // Passing the same checkpoint twice is allowed, and the answer stays true.
    service->setHasAlreadySyncAddressBook();
    EXPECT_TRUE(newService()->hasAlreadySyncAddressBook());
    EXPECT_FALSE(service->hasAlreadyCleanOldDatas()) << "another checkpoint";

    holder_->setUserId(KTGUID::random());
    EXPECT_FALSE(service->hasAlreadySyncAddressBook()) << "a second user of the installation";
    // The same service now answers true again, so it asks the holder for the user at each call and
    // the second user's turn did not disturb the first one's entry.
    holder_->setUserId(first);
    EXPECT_TRUE(service->hasAlreadySyncAddressBook());
}

TEST_P(PersistenceServiceTest, PlainValuesAreSetAndRemovedByKey) {
    auto service = newService();
    service->createOrUpdateValue(nlohmann::json("on"), "option");
    service->createOrUpdateValue(nlohmann::json("ignored"), "");
    // The quotes belong to the search, so that a longer key such as "options" would not match. The
    // call with an empty key just before must leave this entry alone.
    EXPECT_NE(defaultsFileText().find("\"option\""), std::string::npos);
    // An empty optional means removal, so one method both sets and deletes.
    service->createOrUpdateValue(std::nullopt, "option");
    EXPECT_EQ(defaultsFileText().find("\"option\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PersistenceServiceTest,
    ::testing::Values(StoreKind{"Memory",
                                [] {
                                    return std::make_shared<platform::secrets::MemorySecretStore>();
                                }},
                      StoreKind{"Keyring",
                                [] {
                                    return std::make_shared<platform::secrets::LibsecretStore>(
                                        "ombrel-persistence-test");
                                },
                                true}),
    [](const auto& info) { return info.param.name; });

// Without a reachable credential store nothing secret is kept anywhere, and one
// warning says so however often the service tries.
TEST(PersistenceServiceWithoutStore, NothingIsStoredAndOneWarningIsLogged) {
    // There is no fixture here, so the steps of SetUp and TearDown are done by hand. The checks
    // are EXPECT and not ASSERT, which lets a failed one still reach the clean-up at the end.
    platform::log::setDefaultSinksEnabled(false);
    const fs::path folder =
        fs::temp_directory_path() / ("ombrel-persistence-" + KTGUID::random().string());
    fs::create_directories(folder);
    auto previous = KTKeychainWrapper::store();
    KTKeychainWrapper::setStore(std::make_shared<UnreachableSecretStore>());
    {
        platform::log::ScopedCapture capture;
        platform::di::Container container;
        container.registerInstance<platform::defaults::UserDefaults>(
            std::make_shared<JsonFileDefaults>(folder / "defaults.json"));
        container.registerInstance(UserSessionHolder::create(nullptr));
        // One service object takes both saves and both reads, so the count below covers repeated
        // tries by the same service.
        auto service = container.object<PersistenceService>();
        service->saveSessionToken("token-text");
        service->saveLogin("someone@example.test", "secret-password");

        EXPECT_FALSE(service->getSessionToken().has_value());
        EXPECT_FALSE(service->getPassword().has_value());
        int warnings = 0;
        for (const auto& line : capture.sink().lines()) {
            // Tag and level must both match, so warnings from other parts and milder lines of the
            // service are not counted.
            warnings +=
                line.tag == "PersistenceService" && line.level == platform::log::Level::Warning ? 1
                                                                                                : 0;
        }
        EXPECT_EQ(warnings, 1);
        std::ifstream file(folder / "defaults.json");
        std::stringstream text;
        text << file.rdbuf();
        // The login is not searched for, since it is no secret and the service keeps a copy in
        // this file.
        EXPECT_EQ(text.str().find("secret-password"), std::string::npos);
        EXPECT_EQ(text.str().find("token-text"), std::string::npos);
    }
    KTKeychainWrapper::setStore(previous);
    fs::remove_all(folder);
    platform::log::setDefaultSinksEnabled(true);
}

}  // namespace
