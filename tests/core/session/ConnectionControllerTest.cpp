/*
 * Drives the log-ins and log-outs of the connection controller against a scripted test server
 * whose journal records connections and requests. A test sets the server's answers first, starts
 * an operation, waits until the recorder passed as delegate has heard an outcome, and then
 * compares the delegate's calls, the journal, the controller's state and the stored credentials.
 * ConnectionControllerTest supplies the shared helpers. LogOutTest builds on it and starts from a
 * completed log-in of alice.
 */
#include "core/connection-control/ConnectionController.h"
#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "core/connection/events/UserLogoutMonitorEvent.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/services/ManifestSettings.h"
#include "core/services/PersistenceService.h"
#include "core/services/TimerService.h"
#include "core/startup/CoreRegistration.h"
#include "server/LoginScript.h"
#include "tests/core/session/support/LogInFixture.h"
#include "tests/core/session/support/TestHttpsServer.h"
#include "tests/server/TestClient.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using ombrel::server::LoginScript;
using ombrel::server::RequestAction;
using Root = OMRequestRoot;

constexpr int kVersionCheck = Root::kCheckVersionRequestFieldNumber;
constexpr int kLogin = Root::kLoginRequestFieldNumber;
constexpr int kTokenLogin = Root::kLoginWithTokenRequestFieldNumber;
constexpr int kPresence = Root::kUpdatePresenceRequestFieldNumber;

// Builds the error a server sends for a refused log-in. The cause is cast from a plain number, so
// a test can write server causes as numbers.
OMErrorResponse loginFailure(int cause) {
    OMErrorResponse error;
    error.MutableExtension(OMResponseRoot::login_failed_error)
        ->set_cause(static_cast<OMLoginFailedError::Cause>(cause));
    return error;
}

// The fixture's `screen` is the delegate of the log-ins made through controller(). A test that
// logs in repeatedly puts a new recorder there first, so that counts and last causes belong to one
// attempt.
class ConnectionControllerTest : public LogInFixture {
  protected:
    // A log-in of alice as the screen makes it; true when it succeeded.
    bool logInAlice() {
        // When the controller refuses to start, there is no outcome to wait for.
        if (!controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen)) {
            return false;
        }
        // The wait also ends with true after a failed log-in, so the success call is checked as
        // well; exactly one is required.
        return waitForOutcome(*screen) && screen->count("success") == 1;
    }

    std::int32_t lastCause() const {
        // Gives -1 when no failure was recorded, so a test can compare the cause without first
        // asking whether there is one.
        auto failure = screen->last("failure");
        return failure ? failure->cause : -1;
    }

    // Waits until the main connection of the last log-in request is closed.
    bool mainConnectionClosed(int kind = kLogin) {
        // Takes the latest request of `kind`, so after several attempts the answer concerns the
        // last one. Without such a request there is no connection to wait for and the result is
        // false.
        auto logIns = received(kind);
        return !logIns.empty() && server().journal().waitUntilClosed(logIns.back().connectionId);
    }

    std::shared_ptr<PersistenceService> persistence() { return object<PersistenceService>(); }
};

// The version answer names kSecondHost, so the local address of the log-in's connection tells
// whether the controller followed that answer. The check travels on a connection of its own that
// is then closed; the log-in and the presence update share another.
TEST_F(ConnectionControllerTest, PasswordLogInChecksTheVersionThenLogsInAtTheNamedHost) {
    server().loginScript().setVersionAnswer({LoginScript::VersionAnswer::Kind::Named, kSecondHost});

    ASSERT_TRUE(logInAlice());

    auto checks = received(kVersionCheck);
    ASSERT_EQ(checks.size(), 1U);
    const std::uint64_t oneShot = checks[0].connectionId;
    EXPECT_TRUE(server().journal().waitUntilClosed(oneShot));
    for (const auto& entry : server().journal().entries()) {
        if (entry.connectionId == oneShot) {
            EXPECT_EQ(entry.requestKind, kVersionCheck)
                << "the one-shot connection carries one check";
        }
    }

    auto logIns = received(kLogin);
    ASSERT_EQ(logIns.size(), 1U);
    const std::uint64_t main = logIns[0].connectionId;
    EXPECT_NE(main, oneShot);
    EXPECT_EQ(server().journal().localHost(main), kSecondHost);
    const auto& login = logIns[0].request.GetExtension(Root::login_request);
    EXPECT_EQ(login.login(), kAliceLogin);
    // The request carries the digest of the password, while the persistence service, checked at
    // the end, returns the password as it was typed.
    EXPECT_EQ(login.password(), TestClient::sha1(kAlicePassword));
    EXPECT_EQ(login.device_type(), 4);
    auto presences = received(kPresence);
    // A log-in sends exactly one presence update. LogOutTest relies on this when it drops the
    // first recorded one.
    ASSERT_EQ(presences.size(), 1U);
    EXPECT_EQ(presences[0].connectionId, main);
    EXPECT_EQ(presences[0].request.GetExtension(Root::update_presence_request).presence_status(),
              OM_PRESENCE_STATUS_AVAILABLE);

    EXPECT_TRUE(log().contains("(CONNECTION) NONE => CONNECTING"));
    EXPECT_TRUE(log().contains("(CONNECTION) CONNECTING => CONNECTED"));
    EXPECT_EQ(controller()->currentState(), ConnectionState::Connected);
    EXPECT_EQ(screen->last("success")->type, kAuthenticationOwnAccount);
    // The connection of the version check is no longer counted; the main one stays open.
    EXPECT_EQ(controller()->openedSocketCount(), 1);

    auto holder = object<UserSessionHolder>();
    ASSERT_TRUE(holder->userId());
    EXPECT_EQ(holder->userId()->string(), KTGUID::guidRef(kAliceId)->string());
    ASSERT_TRUE(holder->sessionToken());
    // The stored token must equal the one held in memory, because a later run of the client logs
    // in with the stored copy.
    EXPECT_EQ(persistence()->getSessionToken(), holder->sessionToken()->string());
    EXPECT_EQ(persistence()->getLogin(), kAliceLogin);
    EXPECT_EQ(persistence()->getPassword(), kAlicePassword);
}

TEST_F(ConnectionControllerTest, AnUnusableNamedHostFailsWithoutAMainConnection) {
    struct Case {
        const char* what;
        LoginScript::VersionAnswer answer;
    };
    const std::vector<Case> cases = {
        {"absent", {LoginScript::VersionAnswer::Kind::Absent, ""}},
        {"empty", {LoginScript::VersionAnswer::Kind::Named, ""}},
        {"with a path", {LoginScript::VersionAnswer::Kind::Named, "host/path"}},
        {"with a control character", {LoginScript::VersionAnswer::Kind::Named, "bad\x01host"}},
        {"with a scheme", {LoginScript::VersionAnswer::Kind::Named, "tcp://127.0.0.2"}},
        {"with a port", {LoginScript::VersionAnswer::Kind::Named, "127.0.0.2:10001"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        server().loginScript().setVersionAnswer(each.answer);
        // A new recorder keeps the failure of the previous case from passing for the outcome of
        // this one.
        screen = std::make_shared<ConnectionRecorder>();
        ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
        ASSERT_TRUE(waitForOutcome(*screen));
        EXPECT_EQ(lastCause(), static_cast<int>(LoginFailureCause::ApplicationTooOld));
    }
    // The journal grows over the whole loop, so the totals are compared with the number of cases:
    // six checks on six connections.
    EXPECT_EQ(received(kVersionCheck).size(), cases.size());
    EXPECT_TRUE(received(kLogin).empty());
    EXPECT_EQ(server().journal().connectionCount(), cases.size()) << "one-shot checks only";
    EXPECT_EQ(controller()->openedSocketCount(), 0);
}

// The manifest is consulted before the version check, so a minimal version of 999.0 ends the
// log-in while the log-in server has seen no connection at all. The manifest comes from an HTTPS
// server with an authority of its own, which the settings have to name for the fetch to be
// accepted.
TEST_F(ConnectionControllerTest, AManifestAboveTheBuildFailsBeforeAnyConnection) {
    // The local variable hides the fixture's folder(), hence the explicit `this`.
    const auto folder = this->folder() / "authority";
    std::filesystem::create_directories(folder);
    TestCertificateAuthority authority("login-ca", folder);
    TestHttpsServer manifestServer(authority.issueServerCertificate("IP:127.0.0.1"));
    const std::string path = "/ombrel/manifest/OmbrelManifest.xml";
    manifestServer.setRoute(path,
                            {200,
                             "<?xml version=\"1.0\"?><ombrel><mac><versions minimal=\"999.0\" "
                             "current=\"999.0\"/></mac></ombrel>"});
    // This is the settings object the core itself uses, so the changes have to be made before the
    // log-in starts the fetch.
    auto manifest = object<ManifestSettings>();
    manifest->address = manifestServer.address(path);
    manifest->certificateAuthorityFile = authority.certificateFile().string();

    ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
    ASSERT_TRUE(waitForOutcome(*screen));
    EXPECT_EQ(lastCause(), static_cast<int>(LoginFailureCause::ApplicationTooOld));
    // Shows that the refusal comes from the manifest that was served and not from a fetch that
    // never took place.
    EXPECT_EQ(manifestServer.requestCount(path), 1);
    EXPECT_EQ(server().journal().connectionCount(), 0U);
    // Nothing was opened, so nothing closes: the failed log-in rests in Disconnecting.
    EXPECT_EQ(controller()->currentState(), ConnectionState::Disconnecting);

    // A sync log-out without a main connection only settles the state.
    controller()->syncLogout();
    EXPECT_EQ(controller()->currentState(), ConnectionState::Disconnected);
    EXPECT_EQ(server().journal().connectionCount(), 0U);
}

// Each row holds a cause number sent by the server and the failure the delegate must hear: 5 and 7
// both become SessionTokenRefused, while 2, 6 and 9 become Other. The rows run through one
// controller, so each attempt has to be over before the next begins.
TEST_F(ConnectionControllerTest, ServerCausesMapToTheTableAndEachFailureEndsTheConnection) {
    const std::vector<std::pair<int, LoginFailureCause>> table = {
        {1, LoginFailureCause::BadLoginOrPassword},  {2, LoginFailureCause::Other},
        {3, LoginFailureCause::AccountNotActivated}, {4, LoginFailureCause::AlreadyLoggedIn},
        {5, LoginFailureCause::SessionTokenRefused}, {6, LoginFailureCause::Other},
        {7, LoginFailureCause::SessionTokenRefused}, {9, LoginFailureCause::Other},
    };
    for (const auto& [serverCause, expected] : table) {
        SCOPED_TRACE("server cause " + std::to_string(serverCause));
        RequestAction refuse;
        refuse.kind = RequestAction::Kind::Error;
        refuse.error = loginFailure(serverCause);
        refuse.times = 1;
        server().script().set(kLogin, refuse);
        screen = std::make_shared<ConnectionRecorder>();

        ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
        ASSERT_TRUE(waitForOutcome(*screen));
        EXPECT_EQ(lastCause(), static_cast<int>(expected));
        EXPECT_EQ(screen->last("failure")->type, kAuthenticationOwnAccount);
        EXPECT_TRUE(mainConnectionClosed());
        // Hearing the failure does not yet prove that the state has settled, so the loop waits for
        // Disconnected before the next row logs in.
        ASSERT_TRUE(runUntil(
            [&] { return controller()->currentState() == ConnectionState::Disconnected; }));
    }
    EXPECT_TRUE(received(kPresence).empty());
    EXPECT_FALSE(persistence()->getLogin()) << "a failed log-in keeps nothing";
}

// The response timeout is cut to 300 ms so that the unanswered request fails soon. No server error
// exists in this case, yet the delegate hears a failure with the cause Other and the main
// connection is closed.
TEST_F(ConnectionControllerTest, ASilentServerFailsWithCauseNine) {
    setResponseTimeout(300ms);
    RequestAction silence;
    silence.kind = RequestAction::Kind::Silence;
    server().script().set(kLogin, silence);

    ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
    ASSERT_TRUE(waitForOutcome(*screen));
    EXPECT_EQ(lastCause(), static_cast<int>(LoginFailureCause::Other));
    EXPECT_TRUE(mainConnectionClosed());
    EXPECT_EQ(object<TimerService>()->ecart(), 0) << "no answer resets the clock offset";
}

// Here the log-in request is answered and only the presence update is not. The reference timestamp
// is already set by then, but the log-in still counts as failed and no AuthenticatedMonitorEvent
// is seen, so success needs both answers.
TEST_F(ConnectionControllerTest, AnUnacknowledgedPresenceFailsTheLogInAfterTheClockWasSet) {
    setResponseTimeout(300ms);
    RequestAction silence;
    silence.kind = RequestAction::Kind::Silence;
    server().script().set(kPresence, silence);
    auto authenticated = std::make_shared<EventCounter>();
    // Registered before the log-in, so that an event posted on the way would be counted.
    object<KTEventBus>()->addListener(authenticated, AuthenticatedMonitorEvent::classEventType());

    ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
    ASSERT_TRUE(waitForOutcome(*screen));
    EXPECT_EQ(lastCause(), static_cast<int>(LoginFailureCause::Other));
    EXPECT_EQ(authenticated->count.load(), 0);
    EXPECT_GT(object<TimerService>()->referenceTimestamp(), 0);
    EXPECT_TRUE(mainConnectionClosed());
}

// Fixes the order of a race: the session is published, the server drops the connection, and only
// then does the main queue run. The log-in must end as a failure that leaves neither token nor
// login in the store.
TEST_F(ConnectionControllerTest, AConnectionLostBeforeTheAnswerIsHeardEndsDisconnected) {
    ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
    // The main queue does not run: the answer waits there while the connection goes.
    auto holder = object<UserSessionHolder>();
    // Polls with plain sleeps, at most 500 times 10 ms, or about five seconds. A wait that ran the
    // main queue would deliver the pending answer too early.
    auto until = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return holder->isConnected(); })) << "the handler has published";
    server().resetUserConnections(KTGUID::dataWithGUID(KTGUID::guidRef(kAliceId)));
    // The controller must have noticed the loss before the queue runs, or the answer could still
    // be heard on an open connection.
    ASSERT_TRUE(until([&] { return controller()->openedSocketCount() == 0; }));

    // From here on the main queue runs, and the waiting answer meets a connection that is gone.
    ASSERT_TRUE(waitForOutcome(*screen));
    EXPECT_EQ(lastCause(), static_cast<int>(LoginFailureCause::Other));
    EXPECT_EQ(controller()->currentState(), ConnectionState::Disconnected);
    EXPECT_FALSE(persistence()->getSessionToken());
    EXPECT_FALSE(persistence()->getLogin());
}

// Imitates a restart of the client. The first session is ended through the SessionStore and not by
// the user's log-out, which would forget the token the second core needs.
TEST_F(ConnectionControllerTest, TokenLogInOfANewCoreOverTheSameStores) {
    ASSERT_TRUE(logInAlice());
    const std::optional<std::string> token = persistence()->getSessionToken();
    ASSERT_TRUE(token);
    object<SessionStore>()->endSession();

    // A second run of the client: a new container over the same defaults and keyring.
    platform::di::Container next;
    // The session settings are copied, while the defaults, the secrets and the manifest settings
    // are shared with the first core. This is how the second core finds the stored token.
    next.registerInstance(std::make_shared<SessionSettings>(sessionSettings));
    next.registerInstance<platform::defaults::UserDefaults>(defaults());
    next.registerInstance<platform::secrets::SecretStore>(secrets());
    next.registerInstance(object<ManifestSettings>());
    registerCore(next);
    auto nextController = next.object<ConnectionController>();
    auto nextScreen = std::make_shared<ConnectionRecorder>();

    ASSERT_TRUE(nextController->reconnectFromSessionWithDelegate(nextScreen));
    ASSERT_TRUE(waitForOutcome(*nextScreen));
    EXPECT_EQ(nextScreen->count("begin"), 1U);
    ASSERT_EQ(nextScreen->count("success"), 1U);
    // The type tells the two roads apart: a password log-in reports kAuthenticationOwnAccount.
    EXPECT_EQ(nextScreen->last("success")->type, kAuthenticationSessionToken);
    EXPECT_EQ(nextController->currentState(), ConnectionState::Connected);
    auto tokenLogIns = received(kTokenLogin);
    ASSERT_EQ(tokenLogIns.size(), 1U);
    // The token is stored as text but sent as the data of the GUID, so the expected value is
    // converted in the same way.
    EXPECT_EQ(tokenLogIns[0].request.GetExtension(Root::login_with_token_request).token(),
              KTGUID::dataWithGUID(KTGUID::guidRef(*token)));
    next.object<SessionStore>()->endSession();
}

// Without a token the call answers false at once and the state stays None. The queue then runs for
// 100 ms, so that a late delegate call or connection would show up.
TEST_F(ConnectionControllerTest, TokenLogInWithoutAStoredTokenSendsNothing) {
    EXPECT_FALSE(controller()->reconnectFromSessionWithDelegate(screen));
    runFor(100ms);
    EXPECT_EQ(controller()->currentState(), ConnectionState::None);
    EXPECT_TRUE(screen->calls().empty());
    EXPECT_EQ(server().journal().connectionCount(), 0U);
}

// Both refusals carry the cause 5 and both reach the delegate as SessionTokenRefused; they differ
// in the request that was refused. A refused token log-in removes the stored token, a refused
// password log-in leaves it in place.
TEST_F(ConnectionControllerTest, ARefusedTokenIsForgottenButARefusedPasswordKeepsIt) {
    const std::string stored = KTGUID::random().string();
    persistence()->saveSessionToken(stored);
    server().loginScript().refuseTokenLogIns(1, 5);
    ASSERT_TRUE(controller()->reconnectFromSessionWithDelegate(screen));
    ASSERT_TRUE(waitForOutcome(*screen));
    EXPECT_EQ(lastCause(), static_cast<int>(LoginFailureCause::SessionTokenRefused));
    EXPECT_FALSE(persistence()->getSessionToken());

    // Saved again because the refused token log-in has just removed it.
    persistence()->saveSessionToken(stored);
    RequestAction refuse;
    refuse.kind = RequestAction::Kind::Error;
    refuse.error = loginFailure(5);
    refuse.times = 1;
    server().script().set(kLogin, refuse);
    screen = std::make_shared<ConnectionRecorder>();
    ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
    ASSERT_TRUE(waitForOutcome(*screen));
    EXPECT_EQ(lastCause(), static_cast<int>(LoginFailureCause::SessionTokenRefused));
    EXPECT_EQ(persistence()->getSessionToken(), stored);
}

// Tests the ways to log out, starting with alice logged in on an open main connection. The id of
// that connection is noted so that a test can wait for exactly this one to close.
class LogOutTest : public ConnectionControllerTest {
  protected:
    void SetUp() override {
        ConnectionControllerTest::SetUp();
        logouts = std::make_shared<EventCounter>();
        object<KTEventBus>()->addListener(logouts, UserLogoutMonitorEvent::classEventType());
        // A fatal failure returns from SetUp, so back() below is not reached with an empty list,
        // and GoogleTest skips the test body.
        ASSERT_TRUE(logInAlice());
        mainConnection = received(kLogin).back().connectionId;
    }

    // The presence updates after the log-in's own.
    std::vector<ombrel::server::JournalEntry> laterPresences() {
        // Needs at least one recorded update, which the successful log-in in SetUp provides; on an
        // empty list `begin() + 1` would be invalid.
        auto all = received(kPresence);
        return {all.begin() + 1, all.end()};
    }

    std::shared_ptr<EventCounter> logouts;
    std::uint64_t mainConnection = 0;
};

// The user's own log-out sends one Offline update, closes the main connection, posts one
// UserLogoutMonitorEvent and clears login, password and token. The other log-outs below do only
// part of this.
TEST_F(LogOutTest, WithPresenceSetsOfflineClosesAndForgetsTheCredentials) {
    auto observer = std::make_shared<ConnectionRecorder>();
    controller()->logoutWithDelegate(observer);
    ASSERT_TRUE(runUntil([&] { return !observer->calls().empty(); }));
    // Gives a second delegate call 50 ms to appear before the calls are counted.
    runFor(50ms);

    EXPECT_EQ(observer->count("disconnected"), 1U);
    EXPECT_EQ(observer->calls().size(), 1U);
    auto offline = laterPresences();
    ASSERT_EQ(offline.size(), 1U);
    EXPECT_EQ(offline[0].request.GetExtension(Root::update_presence_request).presence_status(),
              OM_PRESENCE_STATUS_OFFLINE);
    EXPECT_TRUE(server().journal().waitUntilClosed(mainConnection));
    EXPECT_EQ(logouts->count.load(), 1);
    EXPECT_FALSE(persistence()->getLogin());
    EXPECT_FALSE(persistence()->getPassword());
    EXPECT_FALSE(persistence()->getSessionToken());
    EXPECT_EQ(controller()->currentState(), ConnectionState::Disconnected);
}

// The refusal changes what is reported, not whether the connection ends: the delegate hears a
// failed disconnection with code 130 and no log-out event is counted, yet the main connection is
// closed.
TEST_F(LogOutTest, ARefusedPresenceUpdateStillEndsTheConnection) {
    RequestAction refuse;
    refuse.kind = RequestAction::Kind::Error;
    refuse.error.MutableExtension(OMResponseRoot::internal_server_error_response);
    // Set after the log-in in SetUp, whose own presence update was still accepted, so the Offline
    // update is the one that is refused.
    server().script().set(kPresence, refuse);
    auto observer = std::make_shared<ConnectionRecorder>();

    controller()->logoutWithDelegate(observer);
    ASSERT_TRUE(runUntil([&] { return !observer->calls().empty(); }));
    EXPECT_EQ(observer->count("disconnection failed"), 1U);
    ASSERT_TRUE(observer->disconnectionError);
    EXPECT_EQ(observer->disconnectionError->code, 130);
    EXPECT_TRUE(server().journal().waitUntilClosed(mainConnection));
    EXPECT_EQ(logouts->count.load(), 0);
}

// The token survives this log-out, so a later token log-in remains possible.
TEST_F(LogOutTest, WithoutPresenceOnlyCloses) {
    controller()->logoutWithoutPresence();
    EXPECT_TRUE(server().journal().waitUntilClosed(mainConnection));
    ASSERT_TRUE(
        runUntil([&] { return controller()->currentState() == ConnectionState::Disconnected; }));
    EXPECT_TRUE(laterPresences().empty());
    EXPECT_EQ(logouts->count.load(), 0);
    EXPECT_TRUE(persistence()->getSessionToken()) << "only the user's log-out forgets the token";
}

// The main queue is not run between the call and the checks: state and socket count must be
// settled when syncLogout returns.
TEST_F(LogOutTest, SyncLogOutReturnsOnceHandled) {
    controller()->syncLogout();
    EXPECT_EQ(controller()->currentState(), ConnectionState::Disconnected);
    EXPECT_EQ(controller()->openedSocketCount(), 0);
    // The server may notice the closing a little later than the client, hence a wait with a limit
    // of one second.
    EXPECT_TRUE(server().journal().waitUntilClosed(mainConnection, 1s));
    EXPECT_TRUE(laterPresences().empty());
}

}  // namespace
}  // namespace ombrel::testing
