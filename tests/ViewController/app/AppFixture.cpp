/*
 * Builds a complete application for one test: a session server on a loopback port, a core wired
 * against it in a container, and an application delegate over that core and the desktop fakes.
 * SetUp() starts the server first, because the port it gets goes into the settings that wireCore()
 * copies. launch() then hands the fakes to the delegate as they are at that moment, so changes to
 * them belong before it. TearDown() goes the other way, from the delegate through the session to
 * the server.
 */
#include "tests/ViewController/app/AppFixture.h"

#include "ViewController/App/ControllerAppConnection.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/ScreenClasses.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/services/ManifestSettings.h"
#include "core/startup/CoreRegistration.h"
#include "platform/defaults/UserDefaults.h"
#include "server/AccountStore.h"
#include "tests/server/TestClient.h"
#include "toolkit/KTKeychainWrapper.h"

#include <chrono>
#include <string>

namespace ombrel::testing {

namespace {

using namespace std::chrono_literals;

// The ids and hashes are put into the JSON text without escaping, so they must hold no quotes or
// backslashes. Bob is the account with "activated" false; the other two leave the field out.
std::string accountsJson(const char* aliceId, const char* bobId, const char* graceId) {
    // Few iterations: the hashes are made afresh for every test.
    auto hash = [](const char* password) {
        // The password is hashed twice: SHA-1 first, the form the client sends, and then the
        // server's own hash over that with 10 iterations.
        return ombrel::server::AccountStore::hashForClientPassword(TestClient::sha1(password), 10);
    };
    return std::string(R"({"accounts": [{"login": "alice@example.org", "id": ")") + aliceId +
           R"(", "firstName": "Alice", "lastName": "A", "nickname": "alice", "password": ")" +
           hash("alice-password") + R"("}, {"login": "bob@example.org", "id": ")" + bobId +
           R"(", "firstName": "Bob", "lastName": "B", "nickname": "bob", "password": ")" +
           hash("bob-password") +
           R"(", "activated": false}, {"login": "grace@example.org", "id": ")" + graceId +
           R"(", "firstName": "Grace", "lastName": "G", "nickname": "grace", "password": ")" +
           hash("grace-password") + R"("}]})";
}

}  // namespace

AppFixture::AppFixture() {
    sessionSettings.defaultHostAddress = "127.0.0.1";
    sessionSettings.connectTimeout = 5s;
    sessionSettings.responseTimeout = 5s;
    settings.defaultHost = "127.0.0.1";
    // One unit stands for a second of the interface checks, so a delay logged as 5 seconds lasts
    // 50 ms in a test.
    settings.interfaceCheckUnit = 10ms;
    settings.quitLogoutPatience = 2s;
}

AppFixture::~AppFixture() = default;

void AppFixture::SetUp() {
    UiTest::SetUp();
    secrets_ = std::make_shared<platform::secrets::MemorySecretStore>();
    KTKeychainWrapper::setStore(secrets_);

    platform::Error error;
    auto accounts =
        ombrel::server::AccountStore::fromJson(accountsJson(kAliceId, kBobId, kGraceId), &error);
    ASSERT_TRUE(accounts) << error.description;
    ombrel::server::ServerSettings serverSettings;
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // number is known after start() has succeeded.
    serverSettings.port = 0;
    serverSettings.conferencePortFirst = 0;
    serverSettings.conferencePortLast = 0;
    server_ = std::make_unique<ombrel::server::SessionServer>(serverSettings, std::move(*accounts));
    ASSERT_TRUE(server_->start(&error)) << error.description;
    sessionSettings.defaultHostPort = server_->port();
    settings.defaultPort = server_->port();

    notificationCenter =
        std::make_shared<ombrel::ui::UserNotificationCenter>(notifier, soundPlayer);
    // The wiring comes last: it copies the session settings with the real port and registers the
    // notification centre made just above.
    wireCore(container());
}

void AppFixture::wireCore(platform::di::Container& core) {
    // The core gets a copy. Changing sessionSettings after this has no effect on a core already
    // wired, but it does on the next one passed to this method.
    core.registerInstance(std::make_shared<SessionSettings>(sessionSettings));
    // No manifest server: a refused connection at once, which lets every log-in on.
    auto manifest = std::make_shared<ManifestSettings>();
    manifest->address = "https://127.0.0.1:9/ombrel/manifest/OmbrelManifest.xml";
    manifest->fetchTimeout = 2s;
    core.registerInstance(manifest);
    core.registerInstance<platform::defaults::UserDefaults>(
        platform::defaults::UserDefaults::standard());
    core.registerInstance<platform::secrets::SecretStore>(secrets_);
    core.registerInstance(notificationCenter);
    core.registerInstance<ombrel::ui::SoundPlayer>(soundPlayer);
    core.registerInstance<platform::urlopener::UrlOpener>(urlOpener);
    if (webProfile) {
        core.registerInstance(webProfile);
    }
    // recordedLogin() depends on this binding: with another class as the log-in screen its cast
    // would give null.
    core.bind<LoginViewController, RecordingLoginViewController>();
    registerScreenClasses(core);
    registerCore(core);
}

void AppFixture::launch(std::shared_ptr<AppConnection> connection, bool waitForVersionCheck) {
    AppDelegate::Desktop desktop;
    desktop.reachability = reachability;
    desktop.interfaces = interfaces;
    desktop.power = powerEvents;
    desktop.notificationCenter = notificationCenter;
    desktop.trayIcon = trayIcon;
    // The count replaces the end of the process. The lambda holds the fixture, which outlives the
    // delegate because TearDown() resets it first.
    desktop.terminate = [this] { ++terminations; };
    if (!connection) {
        connection =
            std::make_shared<ControllerAppConnection>(container().object<ConnectionController>());
    }
    app_ =
        std::make_shared<AppDelegate>(sharedContainer(), std::move(connection), desktop, settings);
    app_->applicationDidFinishLaunching();
    if (!waitForVersionCheck) {
        return;
    }
    // The log-in screen's version check answers on a later turn of the main queue.
    processEventsUntil([this] {
        const auto& login = app_->loginViewController();
        // A launch without a log-in screen ends the wait too, so the loop does not run into its
        // time limit for nothing.
        return !login || login->versionGate() != LoginViewController::VersionGate::Pending;
    });
    settle();
}

std::shared_ptr<AppDelegate> AppFixture::launchClient(
    const std::shared_ptr<platform::di::Container>& core,
    std::shared_ptr<FakeReachabilityMonitor> reachability) {
    // No tray icon or notification centre is set for this client, and its end is ignored, so
    // `terminations` counts the first application alone. The call returns before the version check
    // has answered; the caller waits for it.
    AppDelegate::Desktop desktop;
    desktop.reachability = std::move(reachability);
    desktop.interfaces = interfaces;
    desktop.power = std::make_shared<FakePowerEvents>();
    desktop.terminate = [] {};
    auto client = std::make_shared<AppDelegate>(
        core, std::make_shared<ControllerAppConnection>(core->object<ConnectionController>()),
        desktop, settings);
    client->applicationDidFinishLaunching();
    return client;
}

void AppFixture::settle() {
    // One turn is not enough, as an event handled in one may queue the next, such as a fade's end
    // that removes a view. Work that takes real time needs processEventsUntil() instead.
    for (int turn = 0; turn < 5; ++turn) {
        processEvents();
    }
}

void AppFixture::TearDown() {
    app_.reset();
    processEvents();
    // GoogleTest calls TearDown() even when SetUp() stopped at a failed ASSERT. The session store
    // may then be unregistered and the server null, hence both conditions.
    if (container().isRegistered<SessionStore>()) {
        container().object<SessionStore>()->endSession();
    }
    if (server_) {
        server_->stop();
    }
    KTKeychainWrapper::setStore(nullptr);
    UiTest::TearDown();
}

}  // namespace ombrel::testing
