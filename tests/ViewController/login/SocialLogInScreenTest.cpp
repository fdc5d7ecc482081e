// The social log-ins end to end: the log-in screen's buttons, the stand-in holding
// the log-in and asking for the network's page, and the Facebook and Google pages in
// the real web engine against local HTTPS pages that stand in for the networks'
// hosts. Each scenario ends with the check that no secret reached the log or a file.
#include "ViewController/Contacts/ContactsViewController.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Login/FaceBookViewController.h"
#include "ViewController/Login/FacebookSession.h"
#include "ViewController/Login/GoogleViewController.h"
#include "ViewController/Login/LoginPagesSettings.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Web/PageAddress.h"
#include "ViewController/Web/WebProfile.h"
#include "core/connection-control/ConnectionController.h"
#include "platform/defaults/UserDefaults.h"
#include "requests/Request.pb.h"
#include "server/LoginScript.h"
#include "server/ServerScript.h"
#include "tests/ViewController/login/LocalPages.h"
#include "tests/ViewController/login/LoginScreenFixture.h"
#include "toolkit/KTKeychainWrapper.h"

#include <QLabel>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;
using ombrel::server::LoginScript;
using ombrel::server::RequestAction;
using ombrel::testing::LocalPages;
using Root = OMRequestRoot;

class SocialLogInScreenTest : public ombrel::testing::LoginScreenFixture {
  protected:
    // One browser profile for the suite: the engine starts once.
    static void SetUpTestSuite() { profile_ = std::make_shared<WebProfile>(); }
    static void TearDownTestSuite() { profile_.reset(); }

    SocialLogInScreenTest() { webProfile = profile_; }

    void SetUp() override {
        LoginScreenFixture::SetUp();
        pages_ = std::make_unique<LocalPages>(folder() / "pages");
        settings_ = std::make_shared<LoginPagesSettings>(pages_->settings());
        container().registerInstance(settings_);
        pages_->servePage("/dialog/oauth", "Log in to your account");
        pages_->servePage(LocalPages::kSuccessPath, "Not the success page");
        pages_->servePage("/o/oauth2/auth", "Sign in");
        // "google" in the server's parameters does not make this a Google log-in.
        script_.params = {{"client_id", "123456789012345"},
                          {"redirect_uri", "https://accounts.google.com/ombrel/callback"},
                          {"scope", "email"}};
        script_.login = kAliceLogin;
    }
    void TearDown() override {
        LoginScreenFixture::TearDown();
        pages_.reset();
    }

    // The application up, then a press on the network's button.
    void pressSocialButton(const char* button) {
        server().loginScript().setExternalLogIn(script_);
        launch();
        reachability->report(true);
        settle();
        login().findChild<NSButtonColor*>(button)->click();
    }

    LoginViewController& login() { return *app().loginViewController(); }
    FaceBookViewController* facebook() { return app().faceBookViewController().get(); }
    GoogleViewController* google() { return app().googleViewController().get(); }
    bool shows(const BaseViewController* screen) {
        return screen != nullptr && app().currentBaseViewController().get() == screen;
    }
    bool onHomeScreen() { return shows(app().contactsViewController().get()); }
    QString waitingTitle(BaseViewController& screen) {
        auto* popup = screen.myPopupOver();
        return popup ? popup->titleWaiting()->text() : QString();
    }

    std::size_t logLines(const std::string& fragment) const {
        const auto lines = log().lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](auto& line) {
            return line.text.find(fragment) != std::string::npos;
        }));
    }
    bool waitForLog(const std::string& fragment, std::size_t count = 1) {
        return processEventsUntil([&] { return logLines(fragment) >= count; }, 20s);
    }
    // The position of the first log line with `fragment`; the number of lines if none.
    std::size_t logPosition(const std::string& fragment) const {
        const auto lines = log().lines();
        return static_cast<std::size_t>(std::find_if(lines.begin(), lines.end(),
                                                     [&](auto& line) {
                                                         return line.text.find(fragment) !=
                                                                std::string::npos;
                                                     }) -
                                        lines.begin());
    }
    std::string finished(const std::string& address) const {
        return "didFinishLoadForFrame: {" +
               ombrel::ui::loggedAddress(QUrl(QString::fromStdString(address))).toStdString() + "}";
    }
    std::string plainAddress(const std::string& path) const {
        std::string address = pages_->address(path);
        return "http" + address.substr(address.find(':'));
    }
    std::string foreignAddress(const std::string& path) const {
        std::string address = pages_->address(path);
        return "https://localhost" + address.substr(address.rfind(':'));
    }
    std::optional<std::string> cachedToken() {
        return KTKeychainWrapper::keychainStringFromMatchingIdentifier(FacebookSession::kTokenKey);
    }

    // The page's back button: on the log-in screen again, the log-in is ended, first
    // without a presence update, then synchronously (neither sends a request of its
    // own: the main connection, on which the server holds the log-in, is ended).
    void expectBackLogsOut(BaseViewController& page) {
        page.findChild<NSButtonColor*>("backButton")->click();
        processEventsUntil([&] { return shows(&login()); });
        ASSERT_TRUE(shows(&login()));
        ASSERT_TRUE(waitForLog("syncLogout"));
        EXPECT_LT(logPosition("logoutWithoutPresence"), logPosition("syncLogout"));
        const auto held = server().journal().entriesOfKind(Root::kExternalLoginRequestFieldNumber);
        ASSERT_EQ(held.size(), 1u);
        EXPECT_TRUE(server().journal().waitUntilClosed(held[0].connectionId));
        EXPECT_TRUE(processEventsUntil([&] {
            return container().object<ConnectionController>()->currentState() ==
                   ConnectionState::Disconnected;
        }));
        EXPECT_EQ(received(Root::kUpdatePresenceRequestFieldNumber), 0u);
        // The held log-in ends as failed: until the screen has heard so, a new log-in
        // would take that outcome for its own.
        EXPECT_TRUE(waitForLog("failedCause:"));
    }

    static std::shared_ptr<WebProfile> profile_;
    std::unique_ptr<LocalPages> pages_;
    std::shared_ptr<LoginPagesSettings> settings_;
    LoginScript::ExternalLogIn script_;
};

std::shared_ptr<WebProfile> SocialLogInScreenTest::profile_;

// A success page that hands a token: how it is written, and where.
struct Redirect {
    const char* name;
    const char* tail;  // after the success page's path
    const char* token;
    bool expires;
    bool plainHttp;  // reached over http, which the tests allow on loopback
};

class FacebookRedirectTest : public SocialLogInScreenTest,
                             public ::testing::WithParamInterface<Redirect> {};

TEST_P(FacebookRedirectTest, TheRedirectIsTakenBeforeItLoadsAndItsTokenLogsIn) {
    const Redirect& row = GetParam();
    settings_->allowLoopbackHttp = row.plainHttp;
    script_.expectedToken = row.token;
    moreSecrets.insert(row.token);
    const std::string success = row.plainHttp ? plainAddress(LocalPages::kSuccessPath)
                                              : pages_->address(LocalPages::kSuccessPath);
    pages_->redirect("/dialog/oauth", success + row.tail);
    // The acknowledgement of the token comes late: the hand-over waits for it off the
    // main thread, which runs this test meanwhile.
    RequestAction late;
    late.kind = RequestAction::Kind::Delay;
    late.delay = 600ms;
    server().script().set(Root::kSendExternalAccessTokenRequestFieldNumber, late);

    pressSocialButton("facebookButton");
    // The waiting popup "Facebook connect", which the application's own at the start
    // of a connection replaces at once.
    EXPECT_NE(login().myPopupOver(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return facebook() && facebook()->isHandingOver(); }, 20s));
    EXPECT_EQ(waitingTitle(*facebook()), "");
    ASSERT_TRUE(processEventsUntil([&] { return onHomeScreen(); }));
    EXPECT_TRUE(processEventsUntil([&] { return !facebook() || !facebook()->isHandingOver(); }));

    const auto tokens =
        server().journal().entriesOfKind(Root::kSendExternalAccessTokenRequestFieldNumber);
    ASSERT_EQ(tokens.size(), 1u);
    const auto& sent = tokens[0].request.GetExtension(Root::send_external_access_token_request);
    EXPECT_EQ(sent.access_token(), row.token);
    EXPECT_EQ(sent.redirect_uri(), "");
    // The dialog came from the configured host with the server's parameters; the
    // success page was never asked for, and stays out of the page's history.
    const auto asked = pages_->server().received();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].target(),
              "/dialog/oauth?display=popup&client_id=123456789012345"
              "&redirect_uri=https%3A%2F%2Faccounts.google.com%2Fombrel%2Fcallback&scope=email");
    EXPECT_EQ(pages_->server().requestCount(LocalPages::kSuccessPath), 0);
    if (facebook()) {
        for (const auto& item : facebook()->page().history()->items()) {
            EXPECT_FALSE(item.url().toString().contains(QString::fromLatin1(row.token)));
        }
    }
    EXPECT_EQ(cachedToken(), row.token) << "cached for a later run";
    EXPECT_EQ(platform::defaults::UserDefaults::standard()
                  ->value(FacebookSession::kExpiryKey)
                  .has_value(),
              row.expires);
    EXPECT_TRUE(
        log().contains("connectionNeedAuthenticationWithParams:client_id,redirect_uri,scope"));
    EXPECT_FALSE(log().contains("ombrel/callback")) << "the parameters' values stay out of the log";
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, FacebookRedirectTest,
    ::testing::Values(Redirect{"CapitalNames", "#ACCESS_TOKEN=tok-capitals&EXPIRES_IN=3600",
                               "tok-capitals", true, false},
                      Redirect{"NoExpiresIn", "#access_token=tok-forever", "tok-forever", false,
                               false},
                      Redirect{"ParameterAtTheEnd", "#expires_in=60&state=x&access_token=tok-last",
                               "tok-last", true, false},
                      Redirect{"PlainHttpOnLoopback", "#access_token=tok-plain&expires_in=60",
                               "tok-plain", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Addresses that hand no token, in one log-in that then goes back: nothing is sent,
// and the cache of an earlier run stays.
TEST_F(SocialLogInScreenTest, RedirectsThatHandNoTokenSendNothingThenBackLogsOut) {
    script_.expectedToken = "never-sent";
    for (const char* fake : {"inner-token", "plain-token", "foreign-token"}) {
        moreSecrets.insert(fake);
    }
    pressSocialButton("facebookButton");
    const std::string dialog = pages_->address("/dialog/oauth");
    ASSERT_TRUE(waitForLog(finished(dialog)));
    ASSERT_TRUE(shows(facebook()));
    KTKeychainWrapper::store()->write(FacebookSession::kTokenKey, "cached-token");
    moreSecrets.insert("cached-token");

    const std::string success = pages_->address(LocalPages::kSuccessPath);
    struct Row {
        const char* name;
        std::string location;
        bool taken;  // as the success page, which reads no token from it
    };
    const Row rows[] = {
        {"error_description", success + "?error=access_denied&error_description=Permissions+error",
         true},
        {"access_token= inside other values",
         success + "#state=x%26access_token%3Dinner-token&next=access_token=inner-token", true},
        {"access_token= in the path", success + "/access_token=path-token", false},
        {"an http success page",
         plainAddress(LocalPages::kSuccessPath) + "#access_token=plain-token", false},
        {"a foreign host", foreignAddress(LocalPages::kSuccessPath) + "#access_token=foreign-token",
         false},
    };
    std::size_t refusals = 0;
    for (const Row& row : rows) {
        pages_->redirect("/dialog/oauth", row.location);
        facebook()->page().loadPage(QUrl(QString::fromStdString(dialog)));
        if (row.taken) {
            EXPECT_TRUE(waitForLog("token not valid", ++refusals)) << row.name;
        } else {
            EXPECT_TRUE(waitForLog(finished(row.location))) << row.name;
        }
        EXPECT_EQ(received(Root::kSendExternalAccessTokenRequestFieldNumber), 0u) << row.name;
    }
    EXPECT_TRUE(log().contains("token not valid: Permissions error"));
    EXPECT_EQ(cachedToken(), "cached-token");
    EXPECT_TRUE(shows(facebook())) << "the page stays";

    expectBackLogsOut(*facebook());
    EXPECT_EQ(received(Root::kSendExternalAccessTokenRequestFieldNumber), 0u);
}

TEST_F(SocialLogInScreenTest, TheGooglePageLoadsWithTheServersParametersAndTheAppActivity) {
    script_.params = {{"client_id", "G-1"},
                      {"redirect_uri", "https://server.example/cb?x=1"},
                      {"scope", "email profile"},
                      {"state", "s@evil.example/#frag"}};
    pressSocialButton("googleButton");
    EXPECT_NE(login().myPopupOver(), nullptr);
    ASSERT_TRUE(waitForLog("didFinishLoadForFrame: " + pages_->address("/o/oauth2/auth")));
    EXPECT_TRUE(shows(google()));
    EXPECT_FALSE(facebook());
    const auto asked = pages_->server().received();
    ASSERT_EQ(pages_->server().requestCount("/o/oauth2/auth"), 1);
    const auto page = std::find_if(asked.begin(), asked.end(), [](const auto& request) {
        return request.target().rfind("/o/oauth2/auth", 0) == 0;
    });
    EXPECT_EQ(page->target(),
              "/o/oauth2/auth?client_id=G-1&redirect_uri=https%3A%2F%2Fserver.example%2Fcb%3Fx%3D1"
              "&scope=email%20profile&state=s%40evil.example%2F%23frag"
              "&data-requestvisibleactions=http%3A%2F%2Fschemas.google.com%2FAddActivity");
    EXPECT_TRUE(google()->webView()->page()->profile()->isOffTheRecord());
    EXPECT_EQ(google()->webView()->page()->profile(), &profile_->profile());

    expectBackLogsOut(*google());
}

// Not a check: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server
// (xvfb-run with QT_QPA_PLATFORM=xcb), both pages as the window shows them.
TEST_F(SocialLogInScreenTest, Screenshots) {
    if (!screenshotFolder()) {
        GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
    }
    pressSocialButton("facebookButton");
    app().window()->move(20, 20);
    ASSERT_TRUE(waitForLog(finished(pages_->address("/dialog/oauth"))));
    shootWindow("social-facebook");
    expectBackLogsOut(*facebook());

    login().findChild<NSButtonColor*>("googleButton")->click();
    ASSERT_TRUE(waitForLog("didFinishLoadForFrame: " + pages_->address("/o/oauth2/auth")));
    shootWindow("social-google");
}

}  // namespace
