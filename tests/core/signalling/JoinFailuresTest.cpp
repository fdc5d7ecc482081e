// The join's failures over the stand-in's scripting: each ends with no audio session
// started and no media session registered, and the error it names.
#include "core/connection/ConnectionErrors.h"
#include "core/handlers/HandlerErrors.h"
#include "tests/core/signalling/SignallingFixture.h"

#include <functional>
#include <thread>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// The helpers that return a value use EXPECT, because the ASSERT macros work only in functions
// returning void. A failure in them is recorded and the test goes on.
class JoinFailuresTest : public SignallingFixture {
  protected:
    // Marks a row in which more than one error is right: that there is an error is checked, its
    // domain and code are not.
    static constexpr int kAnyCode = -1000;

    // Alice joins `conference`; the error she is told. With `whileJoining`, the join
    // waits at its master offer (the user it is for taken already) while that runs.
    std::optional<platform::Error> aliceJoins(const std::shared_ptr<Conference>& conference,
                                              const std::function<void()>& whileJoining = {}) {
        const std::size_t before = alice.delegate->count();
        auto gate = std::make_shared<Gate>();
        if (whileJoining) {
            // The gate has to be in place before the join is dispatched, or the offer could be
            // made before there is anything to hold it.
            aliceMedia->holdOffersAt(gate);
        }
        auto join = std::make_shared<JoinConferenceRequest>();
        join->conference = conference;
        dispatch(alice, join);
        if (whileJoining) {
            // Once the gate is reached the join is known to stand inside its offer. Running the
            // callback sooner would hit it at an unknown stage.
            EXPECT_TRUE(runUntil([&] { return gate->reached(); }));
            whileJoining();
            gate->open();
        }
        // The limit has to outlast the silence row, whose error comes only when the request gives
        // up waiting.
        EXPECT_TRUE(runUntil([&] { return alice.delegate->count() > before; }, 20s));
        // The script is shared by alice's later media, so a gate left here would hold up the next
        // join's offers too.
        aliceMedia->holdOffersAt(nullptr);
        // Without a new result, last() would give an older join's outcome or have none to give. A
        // made-up error keeps this from looking like a success, which is an empty optional.
        if (alice.delegate->count() == before) {
            return platform::Error("NoAnswer", -1);
        }
        return alice.delegate->last().error;
    }
    bool registered(Conference& conference) {
        return alice.object<MediaSessionStore>()->isMediaSessionRegistered(*conference.confId());
    }

    // Alice's main connection goes, and the server takes no session connection until
    // told again, so that the join's push cannot connect it anew.
    void loseTheMainSession() {
        // The listener stops first. If the connection were closed first, alice could be back on a
        // new one before the listener was gone.
        server().stopSessionListener();
        server().closeUserConnections(alice.wireId());
        // The server closing its end is not yet alice's loss: her store drops the session only
        // when she notices, and the join must not go on before that.
        EXPECT_TRUE(runUntil([&] { return !alice.object<SessionStore>()->getCurrentSession(); }));
    }
    void takeSessionsAgain() {
        platform::Error error;
        EXPECT_TRUE(server().restartSessionListener(&error)) << error.description;
    }
};

// The rows run in turn against the same server and media script, so each undoes its own scripting.
// What must hold after any of them is the same: no started audio session, no registration and no
// live media. Rows that fail after the join was accepted must also show a leave.
TEST_F(JoinFailuresTest, EachFailureStopsTheMediaAndLeavesNoRegistration) {
    ombrel::server::RequestAction silence;
    silence.kind = ombrel::server::RequestAction::Kind::Silence;
    silence.times = 1;
    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_message("scripted");
    refusal.times = 1;

    struct Case {
        const char* name;
        std::function<void(Conference&)> script;
        std::function<void()> unscript;
        std::string_view domain;
        int code;
        // The failure comes once the conference is joined: it is left, and dropped.
        bool leftOnceJoined = false;
        // Runs while the join waits for its master offer.
        std::function<void()> whileJoining = {};
    };
    const Case cases[] = {
        {"no master offer", [&](Conference&) { aliceMedia->makesOffers = false; },
         [&] { aliceMedia->makesOffers = true; }, JoinRequestDomain, JoinNoMasterOffer},
        // Accepted and closed at once: the connect or the join itself fails.
        {"connections refused", [&](Conference&) { server().script().setRefuseConnections(true); },
         [&] { server().script().setRefuseConnections(false); }, "", kAnyCode},
        {"unusable manager port", [](Conference& conference) { conference.setManagerPort(70000); },
         [] {}, ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)},
        {"unusable manager host", [](Conference& conference) { conference.setManagerHost(""); },
         [] {}, ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)},
        {"silence", [&](Conference&) { server().script().set(kJoinKind, silence); }, [] {},
         RequestErrorDomain, static_cast<int>(RequestError::NoResponse)},
        {"error response", [&](Conference&) { server().script().set(kJoinKind, refusal); }, [] {},
         RequestErrorDomain, static_cast<int>(RequestError::Rejected)},
        {"answer without candidates",
         [&](Conference&) {
             server().script().conferences().setJoinAnswersWithoutCandidates(true);
         },
         [&] { server().script().conferences().setJoinAnswersWithoutCandidates(false); },
         JoinRequestDomain, JoinAnswerWithoutCandidates, true},
        // Last: alice stays logged out for the rest of the test.
        {"main session gone before the joined push", [](Conference&) {},
         [&] { takeSessionsAgain(); }, ConnectionErrorDomain,
         static_cast<int>(ConnectionError::NotConnected), true, [&] { loseTheMainSession(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto conference = createConference(alice, {kBobId});
        ASSERT_TRUE(conference);
        // Scripted only after the conference exists, so that the join meets the failure and not
        // the creation.
        row.script(*conference);
        // More than one row leaves its conference, so the leaves are counted from here and not
        // from zero.
        const std::size_t leavesBefore = server().journal().entriesOfKind(kLeaveKind).size();
        auto error = aliceJoins(conference, row.whileJoining);
        // Undone before the checks and before the next row creates its conference, which needs a
        // server that answers normally.
        row.unscript();
        ASSERT_TRUE(error);
        if (row.code != kAnyCode) {
            EXPECT_TRUE(error->is(row.domain, row.code))
                << error->domain << " " << error->code << " " << error->description;
        }
        EXPECT_FALSE(conference->audioSession()->isStarted());
        EXPECT_FALSE(registered(*conference));
        // Started minus stopped, so it holds both for a join that never made media (0 - 0) and for
        // one that made and stopped it (1 - 1).
        EXPECT_EQ(aliceMedia->liveMedia(), 0);
        if (row.leftOnceJoined) {
            // Read without waiting: the leave has to be in the journal by the time alice is told
            // of the error.
            EXPECT_EQ(server().journal().entriesOfKind(kLeaveKind).size(), leavesBefore + 1)
                << "the joined conference is left";
            EXPECT_FALSE(alice.conference(idOf(*conference)));
        }
    }
}

// Here the join request itself succeeds and the later request carrying the offers is refused, so
// the cleanup has to include leaving the conference.
TEST_F(JoinFailuresTest, AFailedOffersRequestLeavesTheConference) {
    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    const std::string id = idOf(*conference);
    // Bob learns of the conference through a push, and the next line dereferences his activity, so
    // it has to be there first.
    ASSERT_TRUE(runUntil([&] { return bob.activity(id) != nullptr; }));
    bob.activity(id)->switchInto(bob.delegate);
    ASSERT_TRUE(answered(bob, 1));
    ASSERT_TRUE(bob.delegate->last().succeeded());

    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_message("scripted");
    refusal.times = 1;
    // Scripted once bob is in, so that his own join cannot use up the single refusal meant for
    // alice.
    server().script().set(kOffersKind, refusal);
    auto error = aliceJoins(conference);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(RequestErrorDomain, RequestError::Rejected)) << error->description;
    // Nobody has left a conference earlier in this test, so the first leave in the journal is
    // alice's.
    EXPECT_TRUE(server().journal().waitForKind(kLeaveKind, 1));
    EXPECT_FALSE(conference->audioSession()->isStarted());
    EXPECT_FALSE(registered(*conference));
    EXPECT_FALSE(alice.conference(id));
}

}  // namespace
}  // namespace ombrel::testing
