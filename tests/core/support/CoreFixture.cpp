/*
 * Runs a complete client core against a session server in the same process, so that a test can log
 * in over loopback. SetUp goes in a fixed order: the process-wide stores first, then the server,
 * then the core, whose settings need the port the server was given. Waits are made by running the
 * main queue on the test's thread until a condition holds or time runs out. TearDown ends the
 * session, stops the server and then puts the process-wide stores back.
 */
#include "tests/core/support/CoreFixture.h"

#include "core/connection-control/ConnectionController.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/services/ManifestSettings.h"
#include "core/startup/CoreRegistration.h"
#include "platform/defaults/JsonFileDefaults.h"
#include "server/AccountStore.h"
#include "tests/core/support/LogInOutcome.h"
#include "tests/server/TestClient.h"
#include "toolkit/KTKeychainWrapper.h"

namespace ombrel::testing {

using namespace std::chrono_literals;

namespace {

// The ids go into the JSON unescaped, so they must hold no quote or backslash. The passwords must
// stay equal to kAlicePassword and kBobPassword, or log-ins with those constants fail.
std::string accountsJson(const char* aliceId, const char* bobId) {
    // Few iterations: the hashes are made afresh for every test.
    auto hash = [](const char* password) {
        // The hash is made from the password's SHA-1 digest, since a log-in presents the digest
        // and not the plain password.
        return ombrel::server::AccountStore::hashForClientPassword(TestClient::sha1(password), 10);
    };
    return std::string(R"({"accounts": [)") + R"({"login": "alice@example.org", "id": ")" +
           aliceId +
           R"(", "firstName": "Alice", "lastName": "A", "nickname": "alice", "password": ")" +
           hash("alice-password") + R"("},)" + R"({"login": "bob@example.org", "id": ")" + bobId +
           R"(", "firstName": "Bob", "lastName": "B", "nickname": "bob", "password": ")" +
           hash("bob-password") + R"("}]})";
}

}  // namespace

CoreFixture::CoreFixture() {
    platform::log::setDefaultSinksEnabled(false);
    sessionSettings.defaultHostAddress = "127.0.0.1";
    sessionSettings.connectTimeout = 5s;
    sessionSettings.responseTimeout = 5s;
    // Port 0 lets the system pick a free port, so the real number is known only after the start.
    serverSettings.port = 0;
    serverSettings.conferencePortFirst = 0;
    serverSettings.conferencePortLast = 0;
}

CoreFixture::~CoreFixture() {
    platform::log::setDefaultSinksEnabled(true);
}

void CoreFixture::SetUp() {
    installPlatform();
    startServer();
    // A failed ASSERT in startServer returns from that helper alone, so SetUp must check for
    // itself before it asks for the port.
    if (!server_) {
        return;
    }
    sessionSettings.defaultHostPort = server_->port();
    if (bindFixedServerClock) {
        serverClock_ = std::make_shared<FixedServerClock>();
    }
    wireCore(container_, serverClock_);
}

void CoreFixture::wireCore(platform::di::Container& core,
                           const std::shared_ptr<FixedServerClock>& clock) {
    // The core gets a copy taken now, so later changes to the member do not reach it. It is
    // registered ahead of registerCore because the first registration of a type holds.
    core.registerInstance(std::make_shared<SessionSettings>(sessionSettings));
    if (clock) {
        core.registerInstance(clock);
        core.bind<TimerServicing, FixedServerClock>();
    }
    core.registerInstance<platform::defaults::UserDefaults>(defaults_);
    // No manifest server: a refused connection at once, which lets every log-in on.
    auto manifest = std::make_shared<ManifestSettings>();
    manifest->address = "https://127.0.0.1:9/ombrel/manifest/OmbrelManifest.xml";
    manifest->fetchTimeout = 2s;
    core.registerInstance(manifest);
    core.registerInstance<platform::secrets::SecretStore>(secrets_);
    registerCore(core);
}

void CoreFixture::TearDown() {
    // After a failed start the core was never wired, so there may be no session to end. Otherwise
    // it ends while the server is still up.
    if (container_.isRegistered<SessionStore>()) {
        object<SessionStore>()->endSession();
    }
    if (server_) {
        server_->stop();
    }
    KTKeychainWrapper::setStore(nullptr);
    platform::defaults::UserDefaults::setStandard(std::move(previousDefaults_));
    home_.reset();
}

void CoreFixture::installPlatform() {
    home_ = std::make_unique<TemporaryXdgHome>("ombrel-core");

    defaults_ = std::make_shared<platform::defaults::JsonFileDefaults>(home_->configFolder() /
                                                                       "defaults.json");
    // Read before the next line replaces it, as TearDown has to put this one back.
    previousDefaults_ = platform::defaults::UserDefaults::standard();
    platform::defaults::UserDefaults::setStandard(defaults_);

    secrets_ = std::make_shared<platform::secrets::MemorySecretStore>();
    KTKeychainWrapper::setStore(secrets_);
}

void CoreFixture::startServer() {
    platform::Error error;
    auto accounts = ombrel::server::AccountStore::fromJson(accountsJson(kAliceId, kBobId), &error);
    ASSERT_TRUE(accounts) << error.description;
    auto server = std::make_unique<ombrel::server::SessionServer>(
        serverSettings, std::move(*accounts), serverMedia);
    ASSERT_TRUE(server->start(&error)) << error.description;
    // Kept only once it has started, so a non-null server_ means a running server with a port.
    server_ = std::move(server);
}

bool CoreFixture::runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    return mainQueue().runUntil(done, patience);
}

void CoreFixture::runFor(std::chrono::milliseconds period) {
    // The condition never holds, so the queue runs for the whole period and the false result is
    // expected.
    mainQueue().runUntil([] { return false; }, period);
}

void CoreFixture::setResponseTimeout(std::chrono::milliseconds timeout) {
    // Both copies change: logInCore derives its patience from the member, the core reads the
    // registered object. A second core wired earlier keeps its old value.
    sessionSettings.responseTimeout = timeout;
    object<SessionSettings>()->responseTimeout = timeout;
}

bool CoreFixture::logIn(const std::string& login, const std::string& password,
                        platform::Error* error) {
    return logInCore(container_, login, password, error);
}

bool CoreFixture::logInCore(platform::di::Container& core, const std::string& login,
                            const std::string& password, platform::Error* error) {
    auto outcome = std::make_shared<LogInOutcome>();
    auto controller = core.object<ConnectionController>();
    if (!controller->loginWithUsername(login, password, outcome)) {
        platform::setError(error, platform::Error(kLogInFailureDomain, -1,
                                                  "the controller refused the log-in on state " +
                                                      controller->currentStateString()));
        return false;
    }
    // Four response timeouts leave room for the several exchanges of a log-in: 20 s with the
    // default 5 s.
    const bool told =
        runUntil([&] { return outcome->told(); }, sessionSettings.responseTimeout * 4);
    if (outcome->succeeded) {
        return true;
    }
    platform::setError(
        error, platform::Error(kLogInFailureDomain, outcome->cause.value_or(-1),
                               told ? "the log-in failed" : "the log-in was not answered in time"));
    return false;
}

}  // namespace ombrel::testing
