#pragma once

#include "ViewController/App/AppDelegate.h"
#include "ViewController/Shell/UserNotificationCenter.h"
#include "ViewController/Web/WebProfile.h"
#include "core/connection/sessions/SessionSettings.h"
#include "platform/secrets/MemorySecretStore.h"
#include "server/SessionServer.h"
#include "tests/ViewController/app/FakeDesktop.h"
#include "tests/ViewController/app/RecordingLoginViewController.h"
#include "tests/ViewController/support/FakeSoundPlayer.h"
#include "tests/ViewController/support/UiTest.h"

#include <memory>

namespace ombrel::testing {

// The application as app/ wires it, in the test's own application: the core in the
// test's container against the stand-in server on a free loopback port, the
// in-memory secret store, the test's defaults file, and the fakes of the desktop.
// A test may change `settings`, the defaults or the fakes before launch().
class AppFixture : public UiTest {
  protected:
    static constexpr const char* kAliceLogin = "alice@example.org";
    static constexpr const char* kAlicePassword = "alice-password";
    static constexpr const char* kAliceId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    // An account whose activation is still awaited.
    static constexpr const char* kBobLogin = "bob@example.org";
    static constexpr const char* kBobPassword = "bob-password";
    static constexpr const char* kBobId = "3F2504E0-4F89-41D3-9A0C-0305E82C3302";
    // A second activated account, for a second client.
    static constexpr const char* kGraceLogin = "grace@example.org";
    static constexpr const char* kGracePassword = "grace-password";
    static constexpr const char* kGraceId = "3F2504E0-4F89-41D3-9A0C-0305E82C3303";

    AppFixture();
    ~AppFixture() override;

    void SetUp() override;
    void TearDown() override;

    // Makes the application delegate and runs its start-up; `connection` none for
    // the connection controller of the test's core. It waits for the log-in screen's
    // version check to answer, unless told not to.
    void launch(std::shared_ptr<AppConnection> connection = nullptr,
                bool waitForVersionCheck = true);
    // Registers a client core and its screens in `core` over the test's stores and
    // fakes, as SetUp does for container(); a second core stands for a second run of
    // the client, or a second client. Its log-in screen keeps a record of the calls.
    void wireCore(platform::di::Container& core);
    // Another client's application delegate over `core` (wired by wireCore), with
    // desktop fakes of its own but for the network interfaces, started.
    std::shared_ptr<AppDelegate> launchClient(
        const std::shared_ptr<platform::di::Container>& core,
        std::shared_ptr<FakeReachabilityMonitor> reachability =
            std::make_shared<FakeReachabilityMonitor>());
    // Runs the event loop until the animations and fades have ended.
    void settle();

    AppDelegate& app() { return *app_; }
    // The application's log-in screen, with its record; none before the launch.
    std::shared_ptr<RecordingLoginViewController> recordedLogin() {
        return std::dynamic_pointer_cast<RecordingLoginViewController>(app_->loginViewController());
    }
    ombrel::server::SessionServer& server() { return *server_; }

    SessionSettings sessionSettings;
    AppDelegate::Settings settings;
    std::shared_ptr<FakeReachabilityMonitor> reachability =
        std::make_shared<FakeReachabilityMonitor>();
    std::shared_ptr<FakeNetworkInterfaces> interfaces = std::make_shared<FakeNetworkInterfaces>();
    std::shared_ptr<FakePowerEvents> power = std::make_shared<FakePowerEvents>();
    // What the application follows sleep and power-off through: the fake by default.
    std::shared_ptr<platform::power::PowerEvents> powerEvents = power;
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<FakeSoundPlayer> soundPlayer = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<FakeUrlOpener> urlOpener = std::make_shared<FakeUrlOpener>();
    std::shared_ptr<FakeTrayIcon> trayIcon = std::make_shared<FakeTrayIcon>(false);
    // The log-in pages' browser profile; none: the core makes its own when a page
    // needs it. Tests that show the pages share one, since the engine starts slowly.
    std::shared_ptr<WebProfile> webProfile;
    std::shared_ptr<ombrel::ui::UserNotificationCenter> notificationCenter;
    int terminations = 0;

  private:
    std::shared_ptr<platform::secrets::MemorySecretStore> secrets_;
    std::unique_ptr<ombrel::server::SessionServer> server_;
    std::shared_ptr<AppDelegate> app_;
};

}  // namespace ombrel::testing
