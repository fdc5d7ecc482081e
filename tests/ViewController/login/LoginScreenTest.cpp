// The log-in screen in the application as app/ wires it, against the stand-in over
// real sockets: the log-in with the form, its failures, the version check at load and
// after a refusal, the automatic log-in of a second run and the forgotten password.
// Each scenario ends with the check that no secret reached the log or a file.
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Placeholders/ContactsViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Settings/SettingsService.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/services/ManifestService.h"
#include "core/services/ManifestSettings.h"
#include "core/services/PersistenceService.h"
#include "platform/hex/Hex.h"
#include "requests/Request.pb.h"
#include "tests/ViewController/app/AppFixture.h"
#include "tests/ViewController/login/LoginScreenFixture.h"
#include "tests/core/session/support/TestCertificateAuthority.h"
#include "tests/core/session/support/TestHttpsServer.h"
#include "tests/server/TestClient.h"
#include "tests/support/SecretScan.h"
#include "toolkit/KTGUID.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::AppFixture;
using ombrel::testing::LoginScreenFixture;
using Popup = LoginViewController::PopupContent;
using Root = OMRequestRoot;
using ::testing::Contains;
using ::testing::HasSubstr;

class LoginScreenTest : public LoginScreenFixture {
  protected:
    void SetUp() override {
        LoginScreenFixture::SetUp();
        launch();
        reachability->report(true);
        settle();
    }

    ombrel::testing::RecordingLoginViewController& screen() { return *recordedLogin(); }
    NSTextFieldColor* field(const char* name) {
        return screen().findChild<NSTextFieldColor*>(name);
    }
    NSButtonColor* button(const char* name) { return screen().findChild<NSButtonColor*>(name); }
    bool onHomeScreen() {
        return app().contactsViewController() &&
               app().currentBaseViewController() == app().contactsViewController();
    }

    void typeAndPress(const std::string& login, const std::string& password) {
        field("loginTextField")->setText(QString::fromStdString(login));
        field("passwordTextField")->setText(QString::fromStdString(password));
        button("loginButton")->click();
    }
    QString waitingTitle() {
        auto* popup = screen().myPopupOver();
        return popup ? popup->titleWaiting()->text() : QString();
    }
    // The forgotten-password popup's e-mail field, as the user types into it.
    void typeResetAddress(const QString& text) {
        auto* email = screen()
                          .popupContent(Popup::ForgotPassword)
                          ->findChild<NSTextFieldColor*>("forgotpasswordEmailTextField");
        auto* inner = qobject_cast<QLineEdit*>(email->textfield());
        inner->clear();
        QTest::keyClicks(inner, text);
    }
    NSButtonColor* resetButton() {
        return screen()
            .popupContent(Popup::ForgotPassword)
            ->findChild<NSButtonColor*>("actionPopupButton");
    }
};

TEST_F(LoginScreenTest, TheFormLogsInUnderAWaitingPopupAndOpensTheHomeScreenWithTheLogInSound) {
    screen().findChild<QCheckBox*>("autoConnectButton")->setChecked(true);
    screen().autoConnectButtonAction();
    typeAndPress(kAliceLogin, kAlicePassword);
    EXPECT_EQ(waitingTitle(), QString("(%1)").arg(kAliceLogin))
        << "the waiting popup names the login";

    ASSERT_TRUE(processEventsUntil([&] { return onHomeScreen(); }));
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 1u);
    EXPECT_EQ(received(Root::kLoadOwnProfileRequestFieldNumber), 1u);
    ASSERT_TRUE(soundPlayer->sound("ombrel_Login"));
    EXPECT_EQ(soundPlayer->sound("ombrel_Login")->playedOn().size(), 1u);
    // With the automatic log-in on, the login and this session's token are kept.
    EXPECT_EQ(SettingsService::stringForKey("login"), nlohmann::json(kAliceLogin));
    const auto token = container().object<UserSessionHolder>()->sessionToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(container().object<PersistenceService>()->getSessionToken(), token->string());
}

TEST_F(LoginScreenTest, AOneCharacterLoginOrPasswordSendsNothingAndShowsNothing) {
    for (const auto& [login, password] : {std::pair{"a", kAlicePassword}, {kAliceLogin, "p"}}) {
        typeAndPress(login, password);
        processEventsUntil([] { return false; }, 200ms);
        EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 0u) << login;
        EXPECT_EQ(screen().myPopupOver(), nullptr);
        EXPECT_EQ(screen().errorText(), "");
    }
}

TEST_F(LoginScreenTest, AWrongPasswordShowsItsText) {
    typeAndPress(kAliceLogin, "not-her-password");
    ASSERT_TRUE(processEventsUntil(
        [&] { return screen().errorText() == "Wrong e-mail address or password."; }));
    EXPECT_EQ(screen().myPopupOver(), nullptr) << "the waiting popup closed";
    EXPECT_FALSE(onHomeScreen());
}

// What the screen does with each cause the controller reports.
TEST_F(LoginScreenTest, EachFailureCauseGetsItsAnswer) {
    struct Case {
        LoginFailureCause cause;
        QString text;
        Popup popup;
        int syncLogouts;
    };
    const QString general = "The log-in failed. Please try again.";
    const Case cases[] = {
        {LoginFailureCause::BadLoginOrPassword, "Wrong e-mail address or password.", Popup::None,
         0},
        {LoginFailureCause::AccountNotActivated, "Your account is not activated yet.",
         Popup::NotActivated, 0},
        {LoginFailureCause::ExternalLoginAbandoned, "", Popup::None, 0},
        {LoginFailureCause::AlreadyLoggedIn, general, Popup::None, 1},
        {LoginFailureCause::SessionTokenRefused, general, Popup::None, 0},
        {LoginFailureCause::Other, general, Popup::None, 0},
    };
    for (const Case& c : cases) {
        screen().updateReachabilityWithValue(true);
        screen().displayWaitingPopupForTitle("waiting");
        const int before = screen().callCount("syncLogout");
        screen().connectionWithTypeDidFailedWithCause(kAuthenticationOwnAccount,
                                                      static_cast<std::int32_t>(c.cause));
        settle();
        const int cause = static_cast<int>(c.cause);
        EXPECT_EQ(screen().errorText(), c.text) << cause;
        EXPECT_EQ(screen().shownPopupContent(), c.popup) << cause;
        EXPECT_EQ(screen().callCount("syncLogout") - before, c.syncLogouts) << cause;
        screen().hidePopup();
    }
}

TEST_F(LoginScreenTest, TheRefusedVersionOpensTheUpdatePopupOnlyBelowTheMinimalNumber) {
    auto settings = container().object<ManifestSettings>();
    auto manifest = container().object<ManifestService>();
    int quits = 0;
    screen().setTerminate([&] { ++quits; });
    struct Case {
        const char* build;
        const char* minimal;
        bool popup;
    };
    // 1.9 against 1.10 is below: the numbers are compared part by part.
    for (const Case& c :
         {Case{"1.9", "1.10", true}, Case{"1.10", "1.9", false}, Case{"2.0", "2.0", false}}) {
        settings->buildVersion = c.build;
        ASSERT_TRUE(manifest->parseManifestData(
            std::string("<?xml version=\"1.0\"?><ombrel><mac><versions minimal=\"") + c.minimal +
            "\" current=\"3.0\"/><storeurl url=\"https://store.test/ombrel\"/></mac></ombrel>"));
        screen().connectionWithTypeDidFailedWithCause(
            kAuthenticationOwnAccount,
            static_cast<std::int32_t>(LoginFailureCause::ApplicationTooOld));
        settle();
        EXPECT_EQ(screen().shownPopupContent() == Popup::Update, c.popup) << c.build << c.minimal;
        EXPECT_EQ(screen().errorText(), "");
    }
    // The download goes through the opener, and the application ends.
    screen().popupContent(Popup::Update)->findChild<NSButtonColor*>("downloadButton")->click();
    EXPECT_THAT(urlOpener->opened, Contains("https://store.test/ombrel"));
    EXPECT_EQ(quits, 1);
}

// A press the controller refuses: ignored while a log-in runs, the existing session
// while logged in; never the wrong-password text.
TEST_F(LoginScreenTest, APressDuringOrAfterALogInIsNoWrongPassword) {
    typeAndPress(kAliceLogin, kAlicePassword);
    button("loginButton")->click();
    ASSERT_TRUE(processEventsUntil([&] { return onHomeScreen(); }));
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 1u);

    app().displayLogin();
    ASSERT_EQ(container().object<ConnectionController>()->currentState(),
              ConnectionState::Connected);
    button("loginButton")->click();
    ASSERT_TRUE(processEventsUntil([&] { return onHomeScreen(); }));
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 1u);
    EXPECT_EQ(screen().errorText(), "");
}

TEST_F(LoginScreenTest, TheResetRunsOnlyForAValidAddressAndNamesItOnSuccess) {
    button("forgotpasswordButton")->click();
    ASSERT_EQ(screen().shownPopupContent(), Popup::ForgotPassword);
    EXPECT_EQ(screen().myPopupOver()->titlePopup()->text(), "Forgotten your password?");
    auto* email = screen()
                      .popupContent(Popup::ForgotPassword)
                      ->findChild<NSTextFieldColor*>("forgotpasswordEmailTextField");
    auto* inner = qobject_cast<QLineEdit*>(email->textfield());

    for (const char* invalid : {"", "alice", "alice@"}) {
        typeResetAddress(invalid);
        EXPECT_FALSE(resetButton()->isEnabled()) << invalid;
        QTest::keyClick(inner, Qt::Key_Return);
        EXPECT_EQ(screen().shownPopupContent(), Popup::ForgotPassword) << invalid;
    }
    processEventsUntil([] { return false; }, 200ms);
    EXPECT_EQ(received(Root::kResetPasswordRequestFieldNumber), 0u);
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 0u) << "Enter there is no log-in";

    typeResetAddress(kAliceLogin);
    EXPECT_TRUE(resetButton()->isEnabled());
    QTest::keyClick(inner, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] {
        return screen().myPopupOver() && screen().myPopupOver()->message() &&
               screen().myPopupOver()->message()->text().contains(kAliceLogin);
    }));
    EXPECT_EQ(received(Root::kResetPasswordRequestFieldNumber), 1u);
    EXPECT_EQ(screen().myPopupOver()->titlePopup()->text(), "Password reset");
    EXPECT_EQ(email->getText(), "");
}

TEST_F(LoginScreenTest, TheAccountAwaitingActivationGetsItsPopupAndTheResend) {
    typeAndPress(kBobLogin, kBobPassword);
    ASSERT_TRUE(
        processEventsUntil([&] { return screen().shownPopupContent() == Popup::NotActivated; }));
    EXPECT_EQ(screen().errorText(), "Your account is not activated yet.");
    EXPECT_FALSE(onHomeScreen());

    auto* resend =
        screen().popupContent(Popup::NotActivated)->findChild<NSButtonColor*>("resendPopupButton");
    ASSERT_TRUE(resend->isEnabled());
    resend->click();
    EXPECT_EQ(screen().shownPopupContent(), Popup::None);
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kResendCreationMailRequestFieldNumber) == 1; }));
    // The server notes a request as it arrives, and sends the mail once it has handled it.
    ASSERT_TRUE(processEventsUntil([&] { return !server().sentMails().empty(); }));
    ASSERT_EQ(server().sentMails().size(), 1u);
    EXPECT_EQ(server().sentMails().front().address, kBobLogin);
}

// A second run of the client over the same defaults and credential store, while the
// first one's session still stands: the version check passes and the automatic
// log-in goes from the stored token to the home screen, with the stored login.
TEST_F(LoginScreenTest, ASecondRunLogsInFromTheStoredToken) {
    typeAndPress(kAliceLogin, kAlicePassword);
    ASSERT_TRUE(processEventsUntil([&] { return onHomeScreen(); }));

    auto core = std::make_shared<platform::di::Container>();
    wireCore(*core);
    auto second = launchClient(core);
    ASSERT_TRUE(processEventsUntil([&] {
        return second->contactsViewController() &&
               second->currentBaseViewController() == second->contactsViewController();
    }));
    EXPECT_EQ(received(Root::kLoginWithTokenRequestFieldNumber), 1u);
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 1u) << "no second password log-in";
    EXPECT_EQ(
        second->loginViewController()->findChild<NSTextFieldColor*>("loginTextField")->getText(),
        kAliceLogin);

    if (auto token = core->object<UserSessionHolder>()->sessionToken()) {
        moreSecrets.insert(token->string());
    }
    second.reset();
    processEvents();
    core->object<SessionStore>()->endSession();
}

// Not a check: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server
// (xvfb-run with QT_QPA_PLATFORM=xcb), the screen plain, with an error, without the
// network, and each of its popups, for looking at.
TEST_F(LoginScreenTest, Screenshots) {
    if (!screenshotFolder()) {
        GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
    }
    auto shoot = [&](const char* name) { shootWindow("login-" + QString::fromLatin1(name)); };
    app().window()->move(20, 20);
    shoot("plain");
    typeAndPress(kAliceLogin, "not-her-password");
    processEventsUntil([&] { return !screen().errorText().isEmpty(); });
    shoot("error");
    screen().updateReachabilityWithValue(false);
    shoot("no-network");
    screen().updateReachabilityWithValue(true);
    button("forgotpasswordButton")->click();
    typeResetAddress("alice@exa");
    shoot("popup-forgotten-password");
    screen().connectionWithTypeDidFailedWithCause(
        kAuthenticationOwnAccount,
        static_cast<std::int32_t>(LoginFailureCause::AccountNotActivated));
    shoot("popup-not-activated");
    screen().setTerminate([] {});
    container().object<ManifestSettings>()->buildVersion = "1.9";
    container().object<ManifestService>()->parseManifestData(
        "<?xml version=\"1.0\"?><ombrel><mac><versions minimal=\"1.10\" current=\"3.0\"/>"
        "<storeurl url=\"https://store.test/ombrel\"/></mac></ombrel>");
    screen().connectionWithTypeDidFailedWithCause(
        kAuthenticationOwnAccount, static_cast<std::int32_t>(LoginFailureCause::ApplicationTooOld));
    shoot("popup-update");
    screen().hidePopup();
    typeAndPress(kAliceLogin, kAlicePassword);
    shoot("waiting");
}

}  // namespace

namespace {

// The version check of the first display, against a manifest of a local HTTPS server.
class LoginScreenVersionGateTest : public LoginScreenFixture {
  protected:
    static constexpr const char* kPath = "/ombrel/manifest/OmbrelManifest.xml";

    void SetUp() override {
        LoginScreenFixture::SetUp();
        std::filesystem::create_directories(folder() / "authority");
        authority_ = std::make_unique<ombrel::testing::TestCertificateAuthority>(
            "gate-ca", folder() / "authority");
        manifestServer_ = std::make_unique<ombrel::testing::TestHttpsServer>(
            authority_->issueServerCertificate("IP:127.0.0.1"));
        auto manifest = container().object<ManifestSettings>();
        manifest->address = manifestServer_->address(kPath);
        manifest->certificateAuthorityFile = authority_->certificateFile().string();
        // A session of an earlier run to log in from.
        container().object<PersistenceService>()->saveSessionToken(
            "0A1B2C3D-4E5F-4A6B-8C7D-8E9FA0B1C2D3");
        SettingsService::setString(kAliceLogin, "login");
    }
    void TearDown() override {
        LoginScreenFixture::TearDown();
        manifestServer_.reset();
    }

    LoginViewController& screen() { return *app().loginViewController(); }

    std::unique_ptr<ombrel::testing::TestCertificateAuthority> authority_;
    std::unique_ptr<ombrel::testing::TestHttpsServer> manifestServer_;
};

TEST_F(LoginScreenVersionGateTest, AMinimalVersionAboveTheBuildOpensTheUpdatePopupAndNoLogInRuns) {
    manifestServer_->setRoute(kPath,
                              {200,
                               "<?xml version=\"1.0\"?><ombrel><mac><versions minimal=\"999.0\" "
                               "current=\"999.1\"/><storeurl url=\"https://store.test/o\"/>"
                               "</mac></ombrel>"});
    launch();
    EXPECT_EQ(screen().versionGate(), LoginViewController::VersionGate::Refused);
    EXPECT_EQ(screen().shownPopupContent(), Popup::Update);
    EXPECT_EQ(manifestServer_->requestCount(kPath), 1);

    // Neither the start-up nor a return of the network logs in past a refusal.
    reachability->report(false);
    settle();
    reachability->report(true);
    processEventsUntil([] { return false; }, 300ms);
    EXPECT_EQ(server().journal().connectionCount(), 0u);
    EXPECT_EQ(received(Root::kLoginWithTokenRequestFieldNumber), 0u);
}

// A manifest server that keeps silent: the check waits under the waiting popup while
// the main thread goes on, then its time-out lets the log-in on, as a failed download
// does, and the automatic log-in runs.
TEST_F(LoginScreenVersionGateTest, TheCheckWaitsOffTheMainThreadUnderTheWaitingPopup) {
    manifestServer_->setRoute(kPath, {200, "", true});
    container().object<ManifestSettings>()->fetchTimeout = 1500ms;
    launch(nullptr, false);
    ASSERT_EQ(screen().versionGate(), LoginViewController::VersionGate::Pending);
    ASSERT_NE(screen().myPopupOver(), nullptr);
    EXPECT_EQ(screen().myPopupOver()->titleWaiting()->text(), "");

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    ASSERT_TRUE(processEventsUntil(
        [&] { return screen().versionGate() != LoginViewController::VersionGate::Pending; }));
    EXPECT_GE(ticks, 10) << "the main thread ran while the check waited";
    EXPECT_EQ(screen().versionGate(), LoginViewController::VersionGate::Passed);
    // The stored token is the stand-in's no longer: the automatic log-in is refused.
    ASSERT_TRUE(
        processEventsUntil([&] { return received(Root::kLoginWithTokenRequestFieldNumber) == 1; }));
}

}  // namespace
