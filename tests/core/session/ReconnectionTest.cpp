/*
 * Drives the log-in that the client starts by itself after losing its connection, against a server
 * scripted to refuse some of the tries. SetUp logs alice in by password, so each test starts
 * connected and with a saved token; loseTheConnection() then cuts her off from the server's side.
 * Two recorders keep the outcomes apart: screen hears of the log-in made by hand, background of
 * the automatic one. The keyring is wrapped in a counter once SetUp has its token, which shows
 * whether a later token came from memory or from the store.
 */
#include "core/connection-control/ConnectionController.h"
#include "core/services/PersistenceService.h"
#include "platform/secrets/SecretStore.h"
#include "tests/core/session/support/LogInFixture.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTKeychainWrapper.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using Root = OMRequestRoot;

// The fixture's keyring, counting its reads: the background reconnection runs
// inside the bus lock, where a keyring read could wait on an unlock prompt.
class CountingSecretStore final : public platform::secrets::SecretStore {
  public:
    explicit CountingSecretStore(std::shared_ptr<platform::secrets::SecretStore> inner)
        : inner_(std::move(inner)) {}

    std::optional<std::string> read(std::string_view account, platform::Error* error) override {
        // Counted before the call is passed on, so a read that fails or finds nothing counts too.
        ++reads;
        return inner_->read(account, error);
    }
    bool write(std::string_view account, std::string_view value, platform::Error* error) override {
        return inner_->write(account, value, error);
    }
    bool remove(std::string_view account, platform::Error* error) override {
        return inner_->remove(account, error);
    }
    std::map<std::string, std::string> attributes(std::string_view account) const override {
        return inner_->attributes(account);
    }

    // Atomic because a read may come from another thread than the one that checks the count.
    std::atomic<int> reads{0};

  private:
    std::shared_ptr<platform::secrets::SecretStore> inner_;
};

class ReconnectionTest : public LogInFixture {
  protected:
    void SetUp() override {
        // Set before the fixture and the log-in run, so that it is in force from the start. At 100
        // ms even five tries stay short.
        loginSettings->reconnectionPause = 100ms;
        LogInFixture::SetUp();
        screen->reachable = true;
        ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
        ASSERT_TRUE(waitForOutcome(*screen));
        ASSERT_EQ(screen->count("success"), 1U);
        // Read while the plain store is still installed, so this read is not counted and the tests
        // begin at zero.
        token = object<PersistenceService>()->getSessionToken();
        ASSERT_TRUE(token);
        keyring = std::make_shared<CountingSecretStore>(secrets());
        KTKeychainWrapper::setStore(keyring);
    }

    // The reset comes from the server, so the client sees a loss it did not ask for. The id is
    // turned from text into a GUID and then into the bytes the server knows users by.
    void loseTheConnection() {
        server().resetUserConnections(KTGUID::dataWithGUID(KTGUID::guidRef(kAliceId)));
    }

    std::optional<std::string> token;
    std::shared_ptr<CountingSecretStore> keyring;
};

TEST_F(ReconnectionTest, ALostConnectionLogsInAgainWithTheTokenUntilTheServerTakesIt) {
    server().loginScript().refuseTokenLogIns(2, 5);
    // The log-in in SetUp has already checked the version, so only the difference from here on
    // belongs to the reconnection.
    const auto checksBefore = received(Root::kCheckVersionRequestFieldNumber).size();
    const auto lost = std::chrono::steady_clock::now();
    loseTheConnection();

    ASSERT_TRUE(runUntil([&] { return background->count("success") == 1; }));
    const auto elapsed = std::chrono::steady_clock::now() - lost;
    // Two refusals and one success make three tries with two pauses between them, so at least 200
    // ms. There is no upper bound, as a slow machine may take longer.
    EXPECT_GE(elapsed, 2 * loginSettings->reconnectionPause) << "a pause between the tries";
    EXPECT_EQ(controller()->currentState(), ConnectionState::Connected);
    // Three tries give two calls, "begin" and "success": the refusals in between are not reported.
    ASSERT_EQ(background->calls().size(), 2U);
    EXPECT_EQ(background->calls()[0].name, "begin");
    EXPECT_EQ(background->calls()[0].type, kAuthenticationSessionToken);
    EXPECT_EQ(background->calls()[1].type, kAuthenticationSessionToken);

    auto tries = received(Root::kLoginWithTokenRequestFieldNumber);
    ASSERT_EQ(tries.size(), 3U);
    for (const auto& each : tries) {
        // The saved token is text while the request carries the GUID's bytes, so it is converted
        // before comparing.
        EXPECT_EQ(each.request.GetExtension(Root::login_with_token_request).token(),
                  KTGUID::dataWithGUID(KTGUID::guidRef(*token)));
    }
    EXPECT_EQ(received(Root::kCheckVersionRequestFieldNumber).size() - checksBefore, 3U)
        << "each try checks the version on its own";
    EXPECT_EQ(keyring->reads.load(), 0) << "the token came from memory";
    EXPECT_EQ(screen->count("success"), 1U) << "the log-in screen hears nothing of it";
}

TEST_F(ReconnectionTest, FiveRefusedTriesReachTheDelegateAsATokenRefusalAndForgetIt) {
    server().loginScript().refuseTokenLogIns(5, 5);
    loseTheConnection();

    ASSERT_TRUE(runUntil([&] { return background->count("failure") == 1; }));
    EXPECT_EQ(background->last("failure")->type, kAuthenticationSessionToken);
    EXPECT_EQ(background->last("failure")->cause,
              static_cast<int>(LoginFailureCause::SessionTokenRefused));
    EXPECT_EQ(received(Root::kLoginWithTokenRequestFieldNumber).size(), 5U);
    // The token is forgotten in memory, so this call goes on to the keyring and is the one read
    // counted below.
    EXPECT_FALSE(object<PersistenceService>()->getSessionToken());
    // Waited for separately, because the failure may be reported before the state has changed.
    ASSERT_TRUE(
        runUntil([&] { return controller()->currentState() == ConnectionState::Disconnected; }));
    EXPECT_EQ(keyring->reads.load(), 1) << "only the test's own read";
}

TEST_F(ReconnectionTest, AnOrderlyCloseOrAnUnreachableServerStartsNothing) {
    controller()->logoutWithoutPresence();
    ASSERT_TRUE(
        runUntil([&] { return controller()->currentState() == ConnectionState::Disconnected; }));
    // Nothing is expected, so there is no event to wait for. 300 ms is three pauses long, enough
    // for a wrongly started try to show.
    runFor(300ms);
    EXPECT_TRUE(background->calls().empty());

    // Logged in again, then lost while the server is out of reach.
    screen = std::make_shared<ConnectionRecorder>();
    ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
    ASSERT_TRUE(waitForOutcome(*screen));
    // Changed only after the log-in is done, so that it is the loss alone that meets an
    // unreachable server.
    screen->reachable = false;
    loseTheConnection();
    ASSERT_TRUE(
        runUntil([&] { return controller()->currentState() == ConnectionState::Disconnected; }));
    runFor(300ms);
    EXPECT_TRUE(background->calls().empty());
    // The list covers the whole test, so this holds for the orderly close as well as for the loss.
    EXPECT_TRUE(received(Root::kLoginWithTokenRequestFieldNumber).empty());
}

}  // namespace
}  // namespace ombrel::testing
