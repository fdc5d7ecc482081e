// The fixture itself: what the domain tests stand on is private to each test.
#include "core/connection/requests/TimerServicing.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/SecretStore.h"
#include "tests/core/support/CoreFixture.h"
#include "toolkit/KTKeychainWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace ombrel::testing {
namespace {

using CoreFixtureTest = CoreFixture;

TEST_F(CoreFixtureTest, SecretsDefaultsAndTheClockAreTheTestsOwn) {
    // The value comes first and the key second, so the secret is then read back under "password".
    ASSERT_TRUE(KTKeychainWrapper::createKeychainValue("secret", "password"));
    EXPECT_EQ(secrets()->read("password"), std::optional<std::string>("secret"));
    EXPECT_EQ(object<platform::secrets::SecretStore>(), secrets());

    // The process-wide defaults and the container's must be one object, or code using either way
    // in would see different values.
    EXPECT_EQ(platform::defaults::UserDefaults::standard(), defaults());
    EXPECT_EQ(object<platform::defaults::UserDefaults>(), defaults());
    defaults()->setValue("login", "alice@example.org");
    // Writes the defaults out, so that the file can be looked for on disk.
    ASSERT_TRUE(defaults()->synchronize());
    EXPECT_TRUE(std::filesystem::exists(folder() / "config" / "defaults.json"));
    EXPECT_EQ(std::string(std::getenv("XDG_CONFIG_HOME")), (folder() / "config").string());
    EXPECT_EQ(std::string(std::getenv("XDG_CACHE_HOME")), (folder() / "cache").string());

    // The argument does not matter: the fixed clock answers every time with its own instant, which
    // proves that TimerServicing resolves to it.
    EXPECT_EQ(object<TimerServicing>()->add(1.0), FixedServerClock::kDefaultMilliseconds);
    EXPECT_TRUE(mainQueue().isMainThread());
}

}  // namespace
}  // namespace ombrel::testing
