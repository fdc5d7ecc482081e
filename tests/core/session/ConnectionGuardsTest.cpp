/*
 * Checks which operations the connection controller refuses in which of its five states. A table
 * pairs each operation with the states that refuse it. One parameterised test brings the
 * controller into a state, runs the rows that apply, and requires a log line, an unchanged state,
 * a silent delegate and, except while connecting, no further request. Operations the state allows
 * are skipped, not tried.
 */
#include "core/connection-control/ConnectionController.h"
#include "core/services/PersistenceService.h"
#include "server/LoginScript.h"
#include "tests/core/session/support/LogInFixture.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using ombrel::server::LoginScript;
using ombrel::server::RequestAction;

// One operation of the controller and the states that refuse it.
struct Refusal {
    // Stands in the log line between the fixed beginning and " on state ", so it has to match the
    // controller's wording exactly.
    const char* words;  // of its refusal line
    std::set<ConnectionState> refusedIn;
    std::function<void(ConnectionController&, const std::shared_ptr<ConnectionRecorder>&)> call;
    bool answersNo;  // returns NO when refused
};

// The function-local static is built once, on the first call. The rows differ most on
// Disconnecting: the log-ins and the sync log-out are not refused there, while a background
// reconnection and the other two log-outs are.
const std::vector<Refusal>& refusals() {
    using enum ConnectionState;
    static const std::vector<Refusal> table = {
        {"login Ombrel",
         {Connecting, Connected},
         [](auto& c, auto& d) { EXPECT_FALSE(c.loginWithUsername("a@b.c", "p", d)); },
         true},
        {"login FB",
         {Connecting, Connected},
         [](auto& c, auto& d) { EXPECT_FALSE(c.loginByFacebookWithDelegate(d)); },
         true},
        {"login FB",
         {Connecting, Connected},
         [](auto& c, auto& d) { EXPECT_FALSE(c.loginByGoogleWithDelegate(d)); },
         true},
        {"login from session token",
         {Connecting, Connected},
         [](auto& c, auto& d) { EXPECT_FALSE(c.reconnectFromSessionWithDelegate(d)); },
         true},
        {"background reconnection",
         {Connecting, Connected, Disconnecting},
         [](auto& c, auto&) { c.tryBackgroundReconnection(); },
         false},
        {"logout with presence",
         {None, Disconnected, Disconnecting},
         [](auto& c, auto& d) { c.logoutWithDelegate(d); },
         false},
        {"logout without presence",
         {None, Disconnected, Disconnecting},
         [](auto& c, auto&) { c.logoutWithoutPresence(); },
         false},
        {"sync logout", {None, Disconnected}, [](auto& c, auto&) { c.syncLogout(); }, false},
    };
    return table;
}

class ConnectionGuardsTest : public LogInFixture,
                             public ::testing::WithParamInterface<ConnectionState> {
  protected:
    // Brings the controller into `state` by the roads the client takes.
    void enter(ConnectionState state) {
        // Each state is reached through real operations, and the last line confirms the arrival. A
        // failing ASSERT only returns from this function, so the caller wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        switch (state) {
            case ConnectionState::None:
                break;
            case ConnectionState::Connecting: {
                RequestAction slow;
                slow.kind = RequestAction::Kind::Delay;
                // The late answer to the version check holds the log-in in Connecting for about a
                // second, while the guards are tried.
                slow.delay = 1s;
                server().script().set(OMRequestRoot::kCheckVersionRequestFieldNumber, slow);
                ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
                break;
            }
            case ConnectionState::Connected:
                ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
                ASSERT_TRUE(waitForOutcome(*screen));
                break;
            case ConnectionState::Disconnecting:
                // A failed log-in whose main connection never opened.
                server().loginScript().setVersionAnswer(
                    {LoginScript::VersionAnswer::Kind::Absent, ""});
                ASSERT_TRUE(controller()->loginWithUsername(kAliceLogin, kAlicePassword, screen));
                ASSERT_TRUE(waitForOutcome(*screen));
                break;
            case ConnectionState::Disconnected:
                // This state is entered by the server closing an established connection, so a
                // completed log-in has to come first.
                enter(ConnectionState::Connected);
                server().closeUserConnections(KTGUID::dataWithGUID(KTGUID::guidRef(kAliceId)));
                ASSERT_TRUE(runUntil(
                    [&] { return controller()->currentState() == ConnectionState::Disconnected; }));
                break;
        }
        ASSERT_EQ(controller()->currentState(), state);
    }
};

TEST_P(ConnectionGuardsTest, RefusedOperationsLogTheirLineAndChangeNothing) {
    const ConnectionState state = GetParam();
    // So that the token log-in reaches its guard.
    object<PersistenceService>()->saveSessionToken(KTGUID::random().string());
    ASSERT_NO_FATAL_FAILURE(enter(state));
    // Counted after enter(), so that the requests made on the way into the state are not blamed on
    // a refused operation.
    const std::size_t requestsBefore = server().journal().entries().size();
    // A recorder of its own, because `screen` still receives the calls of the log-in that enter()
    // started.
    auto observer = std::make_shared<ConnectionRecorder>();

    for (const auto& refusal : refusals()) {
        if (!refusal.refusedIn.contains(state)) {
            continue;
        }
        SCOPED_TRACE(refusal.words);
        refusal.call(*controller(), observer);
        // For "sync logout" in the state None the line reads "(CONNECTION) Connection state error
        // : sync logout on state " followed by the name of that state.
        EXPECT_TRUE(log().contains(std::string("(CONNECTION) Connection state error : ") +
                                   refusal.words + " on state " + stringForState(state)));
        // Checked after each row, since the next row counts on the same state.
        EXPECT_EQ(controller()->currentState(), state);
    }
    // While connecting, the log-in under way sends further requests of its own, so the count can
    // be compared only in the other states.
    if (state != ConnectionState::Connecting) {
        runFor(100ms);
        EXPECT_EQ(server().journal().entries().size(), requestsBefore) << "nothing was sent";
    }
    EXPECT_TRUE(observer->calls().empty());
    // The log-in under way still ends as it would have.
    if (state == ConnectionState::Connecting) {
        ASSERT_TRUE(waitForOutcome(*screen));
        EXPECT_EQ(screen->count("success"), 1U);
    }
}

// Each state becomes a test of its own, named by stringForState. GoogleTest needs these names to
// be unique and without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(EveryState, ConnectionGuardsTest,
                         ::testing::Values(ConnectionState::None, ConnectionState::Disconnected,
                                           ConnectionState::Connecting, ConnectionState::Connected,
                                           ConnectionState::Disconnecting),
                         [](const auto& info) { return stringForState(info.param); });

}  // namespace
}  // namespace ombrel::testing
