// The authentication, version and network tabs of the settings window, in the
// application against the stand-in and a local manifest server.
#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/services/ManifestService.h"
#include "core/services/ManifestSettings.h"
#include "platform/defaults/UserDefaults.h"
#include "requests/Request.pb.h"
#include "tests/ViewController/settings/SettingsFixture.h"
#include "tests/core/session/support/TestHttpsServer.h"
#include "toolkit/KTCrypto.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ombrel::testing::SettingsFixture;
using ombrel::testing::TestCertificateAuthority;
using ombrel::testing::TestHttpsServer;
using Root = OMRequestRoot;
using ::testing::Contains;

// Each test starts logged in as alice, with the Authentication tab in front and nothing typed by
// the fixture.
class AuthenticationTabTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        launch();
        logInAsAlice();
        app().displaySettings(true);
        window().push("Authentication");
        settle();
    }
    AuthentificationSettingsViewController& tab() {
        return *window().authentificationSettingsViewController();
    }
    // The confirmation comes last, so it is compared with a new password that is already complete.
    void typeChange(const QString& old, const QString& fresh, const QString& confirmation) {
        type(*tab().oldPasswordField(), old);
        type(*tab().nwPasswordField(), fresh);
        type(*tab().confirmPasswordField(), confirmation);
        settle();
    }
};

TEST_F(AuthenticationTabTest, AFourCharacterPasswordIsRefusedAndAMismatchShowsWhileTyping) {
    // The limit is tried from both sides: four characters fail and five pass. The text is set from
    // code, so the rule is run by an explicit validationCheck().
    tab().nwPasswordField()->setText("abcd");
    EXPECT_FALSE(tab().nwPasswordField()->validationCheck());
    ASSERT_TRUE(tab().nwPasswordField()->error());
    EXPECT_EQ(tab().nwPasswordField()->error()->getText(), "At least 5 characters, without spaces");
    tab().nwPasswordField()->setText("abcde");
    EXPECT_TRUE(tab().nwPasswordField()->validationCheck());

    typeChange(kAlicePassword, "new-password", "new-passw");
    ASSERT_TRUE(tab().confirmPasswordField()->error());
    EXPECT_EQ(tab().confirmPasswordField()->error()->getText(), "The two passwords differ");
    // A mismatch does not count as a change: the button stays inactive and isChanged() stays false
    // although all three fields hold text.
    EXPECT_TRUE(tab().changeButton()->isDesactivated());
    EXPECT_FALSE(tab().isChanged());

    // The keys go to the inner line edit and are added at the end, so "new-passw" becomes
    // "new-password" and now matches. No validationCheck() is called here, as the comparison has
    // to follow the typing.
    QTest::keyClicks(tab().confirmPasswordField()->textfield(), "ord");
    settle();
    EXPECT_TRUE(tab().isChanged());
    EXPECT_FALSE(tab().changeButton()->isDesactivated());
}

TEST_F(AuthenticationTabTest, EnterWithTheOldPasswordEmptyAsksForItAndSendsNothing) {
    typeChange("", "new-password", "new-password");
    // Return in the last field takes the place of a click on the button, so the check for an empty
    // old password has to hold on this path too.
    QTest::keyClick(tab().confirmPasswordField()->textfield(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(tab().oldPasswordField()->error());
    EXPECT_EQ(tab().oldPasswordField()->error()->getText(), "This field is required");
    // Proving that nothing was sent needs some time to pass first; a count taken at once could
    // miss a request still on its way.
    idle();
    EXPECT_EQ(received(Root::kChangePasswordRequestFieldNumber), 0u);
}

TEST_F(AuthenticationTabTest, AChangeSendsBothDigestsClosesTheWindowAndLeavesNoPassword) {
    typeChange(kAlicePassword, "new-password", "new-password");
    tab().changeButton()->click();
    const auto sent = waitForRequests(Root::kChangePasswordRequestFieldNumber, 1);
    ASSERT_EQ(sent.size(), 1u);
    // This refers into `sent`, which therefore has to stay alive for the comparisons below.
    const auto& change = sent[0].request.GetExtension(Root::change_password_request);
    EXPECT_EQ(change.old_password(), KTCrypto::encodedDataWithString(kAlicePassword));
    EXPECT_EQ(change.password(), KTCrypto::encodedDataWithString("new-password"));
    // The typed password has 12 characters, so a length of 20 also shows that the text itself was
    // not sent.
    EXPECT_EQ(change.password().size(), 20u);
    // The window closes when the answer arrives and not with the click, hence the wait. The tab
    // can still be read afterwards, and the checks below rely on that.
    ASSERT_TRUE(processEventsUntil([&] { return !windowShown(); }));
    EXPECT_EQ(tab().resultField()->text(), "Your password has been changed.");
    // The emptied fields matter because the tab outlives the closing: text left in them would be
    // there when the window is opened again.
    for (NSTextFieldColor* field :
         {tab().oldPasswordField(), tab().nwPasswordField(), tab().confirmPasswordField()}) {
        EXPECT_EQ(field->getText(), "");
    }
    EXPECT_FALSE(tab().isChanged());
}

TEST_F(AuthenticationTabTest, AWrongOldPasswordShowsTheErrorAndKeepsTheWindow) {
    typeChange("not-her-password", "new-password", "new-password");
    tab().changeButton()->click();
    // The answer comes later than the click, so the test waits for the text and then checks that
    // the window is still there.
    ASSERT_TRUE(processEventsUntil(
        [&] { return tab().resultField()->text() == "The password could not be changed."; }));
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(tab().resultField()->palette().color(QPalette::WindowText), ombrelRedColor());
}

TEST_F(AuthenticationTabTest, AnUnsentChangeGetsTheRedNoticeOnApplyAndCancelEmptiesTheFields) {
    typeChange(kAlicePassword, "new-password", "new-password");
    ASSERT_TRUE(tab().isChanged());
    // Apply does not send a password change; that is left to the tab's own button. A filled-in
    // change therefore holds the window open with a notice instead of being dropped silently.
    window().applyButton()->click();
    settle();
    EXPECT_TRUE(windowShown());
    EXPECT_FALSE(tab().resultField()->isHidden());
    EXPECT_EQ(tab().resultField()->palette().color(QPalette::WindowText), ombrelRedColor());
    EXPECT_EQ(received(Root::kChangePasswordRequestFieldNumber), 0u);

    // Cancel is the way out with a change pending: it closes the window and discards what was
    // typed, so isChanged() is false again.
    window().cancelButton()->click();
    settle();
    EXPECT_FALSE(windowShown());
    EXPECT_EQ(tab().oldPasswordField()->getText(), "");
    EXPECT_EQ(tab().confirmPasswordField()->getText(), "");
    EXPECT_FALSE(tab().isChanged());
}

TEST_F(AuthenticationTabTest, TheCheckBoxesShowAndStoreTheirOptionsAtOnce) {
    // The test reads the same standard defaults the tab writes to. Apply is not clicked in
    // between, so a value found here was stored by the click itself.
    auto defaults = platform::defaults::UserDefaults::standard();
    EXPECT_TRUE(tab().autoConnectButton()->isChecked()) << "the first start turned it on";
    tab().autoConnectButton()->click();
    EXPECT_EQ(defaults->value(SettingsService::kAutoLoginKey), nlohmann::json(false));
    // A click toggles the box, so a stored false means that it was checked before.
    tab().showAtStartUp()->click();
    EXPECT_EQ(defaults->value(SettingsService::kShowWindowAtStartupKey), nlohmann::json(false));
}

// The version tab against a local HTTPS server of the manifest.
class VersionTabTest : public SettingsFixture {
  protected:
    static constexpr const char* kPath = "/ombrel/manifest/OmbrelManifest.xml";

    // The server and the manifest settings have to be ready before launch(), because the log-in
    // screen already checks the manifest when it loads.
    void SetUp() override {
        SettingsFixture::SetUp();
        authority_ = std::make_unique<TestCertificateAuthority>("settings-ca", folder());
        server_ =
            std::make_unique<TestHttpsServer>(authority_->issueServerCertificate("IP:127.0.0.1"));
        auto settings = container().object<ManifestSettings>();
        settings->address = server_->address(kPath);
        settings->certificateAuthorityFile = authority_->certificateFile().string();
        settings->buildVersion = "1.9";
        launch();
    }
    // Sets the answer for later requests and can be called again within a test to publish another
    // version. The minimal version stays at 1.0, below the build's 1.9, so the current version
    // alone makes the difference.
    void serve(const char* current) {
        server_->setRoute(kPath, {200, std::string("<?xml version=\"1.0\"?><ombrel><mac>"
                                                   "<versions minimal=\"1.0\" current=\"") +
                                           current +
                                           "\"/><storeurl url=\"https://store.test/ombrel\"/>"
                                           "</mac></ombrel>"});
    }
    VersionSettingsViewController& tab() { return *window().versionSettingsViewController(); }
    // Expects a logged-in user, since the Version tab is reached through the full settings window.
    void openAndCheck() {
        app().displaySettings(true);
        window().push("Version");
        settle();
        tab().checkButton()->click();
        settle();
    }
    bool popupShown() {
        // While hidden, the content is a child of the tab; showing it moves it into the popup. Its
        // parent therefore tells this popup from another one that may be open.
        return window().myPopupOver() && tab().updatePopupContent()->parentWidget() != &tab();
    }

    std::unique_ptr<TestCertificateAuthority> authority_;
    std::unique_ptr<TestHttpsServer> server_;
};

TEST_F(VersionTabTest, ANewerVersionPartByPartIsOfferedAndTheDownloadGoesThroughTheOpener) {
    // The versions are compared part by part: the first parts are equal and 10 is greater than 9.
    // Read as text or as a decimal number, 1.10 would come before 1.9.
    serve("1.10");
    logInAsAlice();
    // The log-in screen checks when it loads, and the log-in's gate once more.
    EXPECT_EQ(server_->requestCount(kPath), 2);
    openAndCheck();
    EXPECT_EQ(tab().versionLabel()->text(), "UI version: 1.9");
    ASSERT_TRUE(popupShown());
    EXPECT_EQ(tab().titleLabel()->text(), "Update available") << "1.10 is newer than 1.9";
    EXPECT_FALSE(tab().cancelButton()->isHidden());
    tab().downloadButton()->click();
    settle();
    // The fixture's opener records the address, so the test can compare it with the manifest's
    // storeurl without a browser.
    EXPECT_THAT(urlOpener->opened, Contains("https://store.test/ombrel"));
    EXPECT_FALSE(popupShown());
}

TEST_F(VersionTabTest, AnUpToDateBuildGetsASingleOkAndALaterUpdateIsStillOffered) {
    serve("1.9");
    logInAsAlice();
    openAndCheck();
    ASSERT_TRUE(popupShown());
    EXPECT_EQ(tab().titleLabel()->text(), "No version available");
    EXPECT_EQ(tab().textLabel()->text(), "Your app is up-to-date.");
    EXPECT_EQ(tab().downloadButton()->text(), "Ok");
    EXPECT_TRUE(tab().cancelButton()->isHidden());
    tab().downloadButton()->click();
    settle();
    EXPECT_FALSE(popupShown());
    EXPECT_TRUE(urlOpener->opened.empty());

    serve("2.0");
    // The new manifest is fetched through the service first, and the test stops here if that check
    // reports a failure. Only then is the tab asked again.
    ASSERT_TRUE(container().object<ManifestService>()->checkManifestVersion());
    tab().checkButton()->click();
    settle();
    EXPECT_EQ(tab().titleLabel()->text(), "Update available");
    // Both outcomes use the same button and labels, so the "Ok" and the hidden Cancel of the first
    // popup must be undone here.
    EXPECT_EQ(tab().downloadButton()->text(), "Download");
    EXPECT_FALSE(tab().cancelButton()->isHidden());
}

TEST_F(VersionTabTest, WithoutAManifestNothingIsOffered) {
    // The route is set before the log-in, so the earlier checks get the 404 as well and no
    // manifest is held from them.
    server_->setRoute(kPath, {404, "not here"});
    logInAsAlice();
    openAndCheck();
    EXPECT_EQ(tab().titleLabel()->text(), "No version available");
    EXPECT_EQ(tab().downloadButton()->text(), "Ok");
    EXPECT_TRUE(tab().cancelButton()->isHidden());
}

// There is no log-in here: the network settings are opened on their own, as they can be needed
// before a connection exists.
class NetworkTabTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        launch();
        app().editNetworkSettings(true);
        settle();
    }
    NetworkSettingsViewController& tab() { return *window().networkSettingsViewController(); }
    // What counts as greyed depends on the kind of widget. A text field is judged by its inner
    // line edit, and a label must be disabled and also have the light grey colour. For other
    // widgets the enabled flag is enough.
    static bool greyed(QWidget& view) {
        if (auto* field = qobject_cast<NSTextFieldColor*>(&view)) {
            return !field->textfield()->isEnabled();
        }
        if (auto* label = qobject_cast<QLabel*>(&view)) {
            return label->palette().color(QPalette::WindowText) == ombrelLightGreyColor() &&
                   !label->isEnabled();
        }
        return !view.isEnabled();
    }
};

TEST_F(NetworkTabTest, ShownAloneEverythingButTheSystemButtonIsDisabledAndGreyed) {
    EXPECT_EQ(window().selectedTabTitle(), "Network");
    int shownButtons = 0;
    for (NSButtonColor* button : window().tabview()->tabButtons()) {
        shownButtons += button->isHidden() ? 0 : 1;
    }
    EXPECT_EQ(shownButtons, 1);
    EXPECT_FALSE(tab().autoRadio()->isEnabled());
    EXPECT_FALSE(tab().manualRadio()->isEnabled());
    // Direct children are enough: the inner parts of a composite field are covered by greyed(),
    // which looks into the field itself.
    for (QWidget* child : tab().manualBox()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(greyed(*child)) << child->objectName().toStdString();
    }
    EXPECT_TRUE(tab().systemProxyButton()->isEnabled());
    EXPECT_FALSE(tab().systemProxyButton()->isHidden());
}

TEST_F(NetworkTabTest, TheProtocolSetsItsPortAndTheCheckBoxGreysAndRestoresItsFields) {
    tab().proxyMode();
    tab().protocolButton()->setCurrentText("SOCKS5");
    // The choice is made from code, so the handler is called by hand. It puts in the port of the
    // protocol: 1080 for SOCKS5, and 80 again after the change back to HTTP.
    tab().selectProtocol();
    EXPECT_EQ(tab().portField()->getText(), "1080");
    tab().protocolButton()->setCurrentText("HTTP");
    tab().selectProtocol();
    EXPECT_EQ(tab().portField()->getText(), "80");

    tab().useAuthentification()->setChecked(true);
    tab().updateAuthentificationState();
    // The casts give the list one element type; a field and a label have only their base class in
    // common here.
    for (QWidget* view : {static_cast<QWidget*>(tab().usernameField()),
                          static_cast<QWidget*>(tab().passwordTitle())}) {
        EXPECT_FALSE(greyed(*view)) << view->objectName().toStdString();
    }
    // Unchecking has to take back what the first half enabled, for the titles as well as the
    // fields.
    tab().useAuthentification()->setChecked(false);
    tab().updateAuthentificationState();
    for (QWidget* view : {static_cast<QWidget*>(tab().usernameField()),
                          static_cast<QWidget*>(tab().usernameTitle()),
                          static_cast<QWidget*>(tab().passwordField()),
                          static_cast<QWidget*>(tab().passwordTitle())}) {
        EXPECT_TRUE(greyed(*view)) << view->objectName().toStdString();
    }
}

TEST_F(NetworkTabTest, TheManualModeWithNothingStoredChoosesDirectAndStoresIt) {
    auto defaults = platform::defaults::UserDefaults::standard();
    // The test is about the default choice, so it stops if an earlier value is already stored.
    ASSERT_FALSE(defaults->value(SettingsService::kDirectProxyKey));
    tab().manualMode();
    EXPECT_TRUE(tab().directRadio()->isChecked());
    EXPECT_FALSE(tab().proxyRadio()->isChecked());
    // Both keys are written by the mode change itself, without Apply: direct is true and the proxy
    // mode false, which agrees with the two radio buttons.
    EXPECT_EQ(defaults->value(SettingsService::kDirectProxyKey), nlohmann::json(true));
    EXPECT_EQ(defaults->value(SettingsService::kModeProxyKey), nlohmann::json(false));
    EXPECT_TRUE(tab().directRadio()->isEnabled());
    // A direct connection has no port to set, so the field stays disabled although its group is
    // now in use.
    EXPECT_FALSE(tab().portField()->textfield()->isEnabled());
}

TEST_F(NetworkTabTest, TheSystemButtonRunsItsProgramAndLogsAFailure) {
    proxySettings->command = {"/bin/true"};
    EXPECT_TRUE(tab().openSystemProxy());
    // The first element is the program and the rest are its arguments. The path lies in the test's
    // own folder, where no such file was made, so the start has to fail.
    proxySettings->command = {(folder() / "no-such-program").string(), "network"};
    EXPECT_FALSE(tab().openSystemProxy());
    bool logged = false;
    for (const auto& line : log().lines()) {
        // rfind() with position 0 can match only at the start of the line, so the prefix in the
        // middle of a message does not count.
        logged = logged || line.text.rfind("errorInfo:", 0) == 0;
    }
    EXPECT_TRUE(logged);
}

}  // namespace
