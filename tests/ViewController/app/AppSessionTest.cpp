// The application with the connection controller against the stand-in over real
// sockets: the log-in through the log-in placeholder, the background reconnection,
// the interface checks and the network loss.
#include "ViewController/App/AppDelegate.h"
#include "ViewController/App/ControllerAppConnection.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/ContactsViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Settings/SettingsViewController.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "requests/Request.pb.h"
#include "tests/ViewController/app/AppFixture.h"
#include "toolkit/KTGUID.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::AppFixture;
using Root = OMRequestRoot;
using ::testing::Contains;
using ::testing::ElementsAre;

// The controller's connection, but for the interface it names.
class NamedInterfaceConnection final : public AppConnection {
  public:
    // Without a name the connection reports no interface, which is a case of its own for the
    // checks and differs from naming one that has gone.
    NamedInterfaceConnection(std::shared_ptr<AppConnection> inner, std::optional<std::string> name)
        : inner_(std::move(inner)), name_(std::move(name)) {}

    // The delegate goes on to the real connection, so reconnections that the controller starts by
    // itself still reach the application.
    void setBackgroundReconnectionDelegate(std::weak_ptr<ConnectionDelegate> delegate) override {
        inner_->setBackgroundReconnectionDelegate(std::move(delegate));
    }
    std::optional<std::string> currentInterface() const override { return name_; }
    void logoutWithoutPresence() override {
        // The count goes up before the call is passed on, so it is already right if the inner
        // connection calls back from within.
        ++logouts;
        inner_->logoutWithoutPresence();
    }
    bool reconnectFromSessionWithDelegate(std::weak_ptr<ConnectionDelegate> delegate) override {
        ++reconnections;
        return inner_->reconnectFromSessionWithDelegate(std::move(delegate));
    }
    void syncLogout() override { inner_->syncLogout(); }

    int logouts = 0;
    int reconnections = 0;

  private:
    std::shared_ptr<AppConnection> inner_;
    std::optional<std::string> name_;
};

// A connection whose reconnections begin and never end.
class EndlessConnection final : public AppConnection {
  public:
    void setBackgroundReconnectionDelegate(std::weak_ptr<ConnectionDelegate>) override {}
    std::optional<std::string> currentInterface() const override { return "wlan0"; }
    void logoutWithoutPresence() override {}
    bool reconnectFromSessionWithDelegate(std::weak_ptr<ConnectionDelegate> delegate) override {
        ++reconnections;
        // The begin is reported from within the call, so the application's budget has dropped by
        // the time it returns. No success or failure follows, which keeps the budget from being
        // refilled.
        if (auto observer = delegate.lock()) {
            observer->connectionDidBeginWithType(kAuthenticationSessionToken);
        }
        return true;
    }
    void syncLogout() override {}

    int reconnections = 0;
};

// Results are read from both ends: the controller's state on the client side, and the server's
// journal for what really arrived over the sockets.
class AppSessionTest : public AppFixture {
  protected:
    std::shared_ptr<ConnectionController> controller() {
        return container().object<ConnectionController>();
    }
    std::shared_ptr<AppConnection> controllerConnection() {
        return std::make_shared<ControllerAppConnection>(controller());
    }
    std::size_t received(int kind) { return server().journal().entriesOfKind(kind).size(); }
    // The log-out without presence is the close of the main connection: whether the
    // connection of the last log-in of `kind` is still open at the stand-in.
    bool lastLogInConnectionIsOpen(int kind = Root::kLoginRequestFieldNumber) {
        // With no log-in of this kind the answer is false, the same as for a closed connection. A
        // check that the connection is closed therefore means something only after a log-in has
        // been seen.
        const auto entries = server().journal().entriesOfKind(kind);
        return !entries.empty() && server().journal().isOpen(entries.back().connectionId);
    }

    // As the log-in screen will: the placeholder logs in through the controller, and
    // the home screen follows.
    void logInAsAlice() {
        reachability->report(true);
        settle();
        logIn(app(), kAliceLogin, kAlicePassword);
        ASSERT_EQ(controller()->currentState(), ConnectionState::Connected);
    }
    // With the log-in screen's form of `client`, once the network is there.
    void logIn(AppDelegate& client, const char* login, const char* password) {
        auto form = client.loginViewController();
        form->findChild<NSTextFieldColor*>("loginTextField")->setText(login);
        form->findChild<NSTextFieldColor*>("passwordTextField")->setText(password);
        form->findChild<QPushButton*>("loginButton")->click();
        // Both conditions are needed: the home screen must exist and also be the current one. A
        // failed ASSERT leaves this helper alone, and the calling test goes on.
        ASSERT_TRUE(processEventsUntil([&] {
            return client.contactsViewController() &&
                   client.currentBaseViewController() == client.contactsViewController();
        }));
    }

    std::vector<std::string> retryLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log().lines()) {
            // rfind() with position 0 looks at the start of the line only, so this is a prefix
            // test. The log is used because a check that finds the interface in order leaves no
            // other trace.
            if (line.text.rfind("Try to reconnect in ", 0) == 0) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }
};

TEST_F(AppSessionTest, TheLogInThroughTheControllerOpensTheHomeScreen) {
    launch();
    logInAsAlice();
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 1u);
    EXPECT_THAT(recordedLogin()->calls(), Contains("connectionDidSucceedWithType"));
    EXPECT_EQ(app().reconnectTries(), 0);
}

// Two clients in one program, each an application delegate over a container of its
// own with its core and its screens: each logs in through its own log-in screen, and
// every screen it makes, the home screen's lists included, comes from its container.
TEST_F(AppSessionTest, TwoClientsInOneProgramEachLogInWithTheirOwnCoreAndScreens) {
    launch();
    // The second client shares the server, the secret store and the defaults with the first, but
    // has its own container, from which its controller, session and screens come.
    auto core = std::make_shared<platform::di::Container>();
    wireCore(*core);
    auto otherReachability = std::make_shared<ombrel::testing::FakeReachabilityMonitor>();
    auto other = launchClient(core, otherReachability);
    // launchClient() does not wait for the version check, so the test does it here before the form
    // is used.
    ASSERT_TRUE(processEventsUntil([&] {
        return other->loginViewController()->versionGate() !=
               LoginViewController::VersionGate::Pending;
    }));
    reachability->report(true);
    otherReachability->report(true);
    settle();

    logIn(app(), kAliceLogin, kAlicePassword);
    logIn(*other, kGraceLogin, kGracePassword);
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber), 2u);
    // The struct holds references, so `other` and `core` must stay alive while the loop runs; they
    // are released after it.
    const struct {
        AppDelegate& client;
        platform::di::Container& container;
        const char* userId;
    } clients[] = {{app(), container(), kAliceId}, {*other, *core, kGraceId}};
    for (const auto& c : clients) {
        SCOPED_TRACE(c.userId);
        EXPECT_EQ(c.container.object<ConnectionController>()->currentState(),
                  ConnectionState::Connected);
        EXPECT_EQ(c.container.object<UserSessionHolder>()->userId(), KTGUID::guidRef(c.userId));
        const auto home = c.client.contactsViewController();
        // The addresses are compared: a screen made from the other client's container would look
        // the same and still talk to the wrong core.
        EXPECT_EQ(&home->container(), &c.container);
        EXPECT_EQ(&home->contactsListViewController()->container(), &c.container);
        EXPECT_EQ(&c.client.loginViewController()->container(), &c.container);
        // Each screen it made has it as its navigation delegate from the start.
        for (const std::shared_ptr<BaseViewController>& screen :
             {std::shared_ptr<BaseViewController>(home),
              std::shared_ptr<BaseViewController>(c.client.loginViewController()),
              std::shared_ptr<BaseViewController>(c.client.settingsViewController())}) {
            // The cast turns the client into its delegate base, so that two pointers of the same
            // type are compared.
            EXPECT_EQ(screen->delegate().get(), static_cast<BaseViewDelegate*>(&c.client));
        }
    }
    EXPECT_NE(app().contactsViewController(), other->contactsViewController());

    // TearDown() ends the session of container() alone, so this core's session is ended here. The
    // delegate goes first and the events it left behind are run while its core still exists.
    other.reset();
    processEvents();
    core->object<SessionStore>()->endSession();
}

TEST_F(AppSessionTest, ABackgroundReconnectionShowsReconnectingAndThenChecksTheInterfaceSixTimes) {
    launch();
    logInAsAlice();
    const auto home = app().contactsViewController();
    // The connections are cut by the server, so the client has to notice the loss and start the
    // reconnection itself.
    server().resetUserConnections(KTGUID::dataWithGUID(KTGUID::guidRef(kAliceId)));

    // The home screen set the budget to 0 and the begin takes one, which gives -1. The value is
    // thus a sign that the reconnection has begun, ahead of its success.
    ASSERT_TRUE(processEventsUntil([&] { return app().reconnectTries() == -1; }))
        << "the home screen left no budget; the begin takes one";
    ASSERT_NE(home->myPopupOver(), nullptr);
    EXPECT_EQ(home->myPopupOver()->mainTitleWaiting()->text(), "Please wait");
    EXPECT_EQ(home->myPopupOver()->titleWaiting()->text(), "(Reconnecting)");

    // The success refills the budget to 5 and starts the interface checks.
    ASSERT_TRUE(processEventsUntil([&] { return app().reconnectTries() == 5; }));
    EXPECT_EQ(controller()->currentState(), ConnectionState::Connected);
    EXPECT_EQ(received(Root::kLoginWithTokenRequestFieldNumber), 1u);
    // Checks at 0, 5, 15, 35, 75 and 155 units, and none after the delay reached 320.
    ASSERT_TRUE(processEventsUntil([&] { return retryLines().size() == 6; }));
    // The sixth line announces 160 units, or 1.6 s at 10 ms each. Waiting 3.2 s is twice that, so
    // a seventh check would have shown up.
    processEventsUntil([] { return false; }, 3200ms);
    EXPECT_THAT(retryLines(),
                ElementsAre("Try to reconnect in 5 seconds", "Try to reconnect in 10 seconds",
                            "Try to reconnect in 20 seconds", "Try to reconnect in 40 seconds",
                            "Try to reconnect in 80 seconds", "Try to reconnect in 160 seconds"));
    // The delay doubles after each check, 5, 10, 20, 40, 80, 160, and stands at 320 when the
    // checks stop.
    EXPECT_EQ(app().reconnectTime(), 320);
}

TEST_F(AppSessionTest, ARefusedTokenEndsTheBackgroundReconnectionOnTheLogInScreen) {
    launch();
    logInAsAlice();
    server().loginScript().refuseTokenLogIns(5, 5);
    server().resetUserConnections(KTGUID::dataWithGUID(KTGUID::guidRef(kAliceId)));
    // The home screen is current when the connections are cut, so the condition starts out false
    // and turns true with the fallback. The limit is raised to 15 s because several attempts have
    // to fail first.
    ASSERT_TRUE(processEventsUntil(
        [&] { return app().currentBaseViewController() == app().loginViewController(); }, 15s));
    // The attempts end after the fifth refusal; a sixth token log-in would mean that the fallback
    // did not stop them.
    EXPECT_EQ(received(Root::kLoginWithTokenRequestFieldNumber), 5u);
}

TEST_F(AppSessionTest, AGoneInterfaceLogsOutWithoutPresenceAndLogsInAgainWithTheToken) {
    // The wrapper counts the application's calls while the real controller underneath still
    // carries them out against the server.
    auto named = std::make_shared<NamedInterfaceConnection>(controllerConnection(), "eth-test");
    interfaces->list =
        std::vector<platform::reachability::InterfaceAddress>{{"eth-test", true, "192.0.2.7"}};
    launch(named);
    logInAsAlice();

    // The address goes; the next success checks at once.
    interfaces->list =
        std::vector<platform::reachability::InterfaceAddress>{{"eth-test", false, "fe80::7"}};
    // The first check runs within this call, at a delay of 0, which is why the two counts can be
    // read without running the event loop. The interface is still listed, but with a link-local
    // IPv6 address in place of its IPv4 one, and that counts as gone.
    app().connectionDidSucceedWithType(kAuthenticationSessionToken);
    EXPECT_EQ(named->logouts, 1);
    EXPECT_EQ(named->reconnections, 1);
    // The address is back for the checks that follow the new connection.
    interfaces->list =
        std::vector<platform::reachability::InterfaceAddress>{{"eth-test", true, "192.0.2.8"}};
    // The wait is for the token log-in to arrive at the server; the client is connected only once
    // the answer is back, hence the second wait.
    ASSERT_TRUE(
        processEventsUntil([&] { return received(Root::kLoginWithTokenRequestFieldNumber) == 1; }));
    ASSERT_TRUE(processEventsUntil(
        [&] { return controller()->currentState() == ConnectionState::Connected; }));
    EXPECT_FALSE(lastLogInConnectionIsOpen()) << "the log-out closed the old connection";
    EXPECT_TRUE(lastLogInConnectionIsOpen(Root::kLoginWithTokenRequestFieldNumber));
    // The checks that follow the new connection find an address again. If a different address
    // alone counted as a loss, this number would have risen.
    EXPECT_EQ(named->reconnections, 1);
}

TEST_F(AppSessionTest, WithNoInterfaceKnownTheChecksOnlyLog) {
    auto named = std::make_shared<NamedInterfaceConnection>(controllerConnection(), std::nullopt);
    launch(named);
    app().connectionDidSucceedWithType(kAuthenticationSessionToken);
    // The whole series of six checks runs its course, so the two counts of 0 cover each of them
    // and not just the first.
    ASSERT_TRUE(processEventsUntil([&] { return retryLines().size() == 6; }));
    EXPECT_EQ(named->logouts, 0);
    EXPECT_EQ(named->reconnections, 0);
}

TEST_F(AppSessionTest, AfterFiveBegunReconnectionsNoSixthStarts) {
    auto endless = std::make_shared<EndlessConnection>();
    launch(endless);
    app().connectionDidSucceedWithType(kAuthenticationSessionToken);
    // The success sets the budget to 5 and the begun reconnections take it to 0. The checks fall
    // at 0, 5, 15, 35, 75 and 155 units, the last after 1.55 s, so 3.5 s leaves room for a sixth
    // attempt to show itself.
    processEventsUntil([] { return false; }, 3500ms);
    EXPECT_EQ(endless->reconnections, 5);
    EXPECT_EQ(app().reconnectTries(), 0);
}

TEST_F(AppSessionTest, NetworkLossLeavesTheConferenceLogsOutAndTheReturnLogsInWithTheToken) {
    launch();
    logInAsAlice();
    auto conference = KTBaseViewController::make<ConferenceViewController>(container());
    app().displayConference(conference);
    settle();
    // The user is really logged in here, so the conference goes to the side. This is asserted
    // because the rest of the test is about losing a running conference.
    ASSERT_EQ(conference->parentWidget(), app().sideView());

    reachability->report(false);
    settle();
    EXPECT_THAT(conference->calls(), Contains("leaveConferenceAction"));
    const auto login = app().loginViewController();
    EXPECT_EQ(app().currentBaseViewController(), login);
    EXPECT_EQ(login->errorText(), "No network connection. Ombrel reconnects when it is back.");
    ASSERT_NE(login->myPopupOver(), nullptr);
    EXPECT_EQ(login->myPopupOver()->titlePopup()->text(), "Network error");
    // The socket on loopback is not affected by the reported loss. That it closes shows that the
    // application logged out by itself.
    ASSERT_TRUE(processEventsUntil([&] { return !lastLogInConnectionIsOpen(); }));
    // The client must have finished disconnecting before the network returns, so that the log-in
    // that follows is a new one.
    ASSERT_TRUE(processEventsUntil(
        [&] { return controller()->currentState() == ConnectionState::Disconnected; }));

    reachability->report(true);
    // A token log-in, not one with the password, shows that the session token outlived the log-out
    // without presence.
    ASSERT_TRUE(
        processEventsUntil([&] { return received(Root::kLoginWithTokenRequestFieldNumber) == 1; }));
    ASSERT_TRUE(processEventsUntil(
        [&] { return app().currentBaseViewController() == app().contactsViewController(); }));
}

TEST_F(AppSessionTest, QuitLogsOutOffTheMainThreadAndThenEnds) {
    launch();
    logInAsAlice();
    app().quit();
    // No event has been processed since quit(), so these two checks see what it does before
    // returning: it hides the window and leaves the termination for later.
    EXPECT_FALSE(app().window()->isVisible()) << "at once";
    EXPECT_EQ(terminations, 0) << "not before the log-out";
    // The log-out runs on another thread and its end comes back through the event loop. If this
    // loop did not run, the termination would not arrive.
    ASSERT_TRUE(processEventsUntil([&] { return terminations == 1; }));
    // The server learns of the close a moment after the client made it.
    EXPECT_TRUE(processEventsUntil([&] { return !lastLogInConnectionIsOpen(); }));
    processEventsUntil([] { return false; }, 100ms);
    EXPECT_EQ(terminations, 1) << "the patience's end terminates nothing more";
}

}  // namespace
