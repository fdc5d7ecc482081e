// Conference signalling through the domain layer against the stand-in: the join,
// the switch from an activity, the peers' offers and answers through the
// conference manager's signalling queue, the leave and what it cleans up.
#include "core/connection/pushes/PushBuilder.h"
#include "core/handlers/HandlerErrors.h"
#include "platform/runloop/MainQueue.h"
#include "pushes/PushUp.pb.h"
#include "tests/core/signalling/SignallingFixture.h"

#include <atomic>
#include <chrono>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Tests that begin with alice on the air call aliceJoinsAConferenceWithBob() first, since
// bobSwitchesIn() needs the `id` it fills and bob's activity for it. A failed ASSERT in a helper
// returns from that helper alone, so the tests check HasFatalFailure() after each call before they
// use the members.
class ConferenceSignallingTest : public SignallingFixture {
  protected:
    // Alice creates a conference with bob and joins it; bob holds it from the
    // invitation. Fills `conference` (alice's) and `bobs` (bob's).
    void aliceJoinsAConferenceWithBob() {
        conference = createConference(alice, {kBobId});
        ASSERT_TRUE(conference);
        id = idOf(*conference);
        // Bob learns of the conference by a push, so both his copy and his activity are waited
        // for; `bobs` would otherwise be null.
        ASSERT_TRUE(runUntil([&] { return bob.conference(id) && bob.activity(id); }))
            << "bob's activity manager files the invitation";
        bobs = bob.conference(id);

        auto join = std::make_shared<JoinConferenceRequest>();
        join->conference = conference;
        dispatch(alice, join);
        // The number given to answered() is a running total for that client's delegate: bob's
        // switch is his 1, and a later leave or second switch is his 2.
        ASSERT_TRUE(answered(alice, 1));
        ASSERT_TRUE(alice.delegate->last().succeeded())
            << alice.delegate->last().error->description;
        EXPECT_EQ(alice.activity(id)->status(), ActiveConferenceStatus::kOnAirHere);
    }

    void bobSwitchesIn() {
        bob.activity(id)->switchInto(bob.delegate);
        ASSERT_TRUE(answered(bob, 1));
        ASSERT_TRUE(bob.delegate->last().succeeded()) << bob.delegate->last().error->description;
    }

    std::shared_ptr<Conference> conference;
    std::shared_ptr<Conference> bobs;
    std::string id;
};

TEST_F(ConferenceSignallingTest, TheLaterJoinerOffersAndTheOtherAnswersOffTheMainThread) {
    aliceJoinsAConferenceWithBob();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(conference->audioSession()->isStarted());
    EXPECT_EQ(server().masterConnectionState(KTGUID::dataWithGUID(*conference->confId()),
                                             KTGUID::dataWithGUID(alice.id())),
              ombrel::server::MasterConnectionState::Connected);

    // Alice's answer takes its time: the main thread goes on meanwhile.
    aliceMedia->offerDelayMs = 400;
    bobSwitchesIn();
    ASSERT_FALSE(HasFatalFailure());
    auto offers = server().journal().waitForKind(kOffersKind, 1);
    ASSERT_TRUE(offers) << "bob, the later joiner, offers to alice";
    std::atomic<bool> jobRan{false};
    // 99 is a count the journal would not give here, so the 0 expected below can only have been
    // written by the job.
    std::size_t answersWhenTheJobRan = 99;
    // Posted once bob's offer is in the journal, while alice's answer is still held back by the
    // delay. The job counts the answers before it sets `jobRan`, so the count is ready when the
    // wait ends.
    platform::MainQueue::main()->post([&] {
        answersWhenTheJobRan = server().journal().entriesOfKind(kAnswerKind).size();
        jobRan = true;
    });
    ASSERT_TRUE(runUntil([&] { return jobRan.load(); }));
    EXPECT_EQ(answersWhenTheJobRan, 0u) << "the main queue ran before the answer went out";

    // The push is handled on the main queue, which runs meanwhile.
    ASSERT_TRUE(runUntil([&] { return !server().journal().entriesOfKind(kAnswerKind).empty(); }));
    // The two sides reach this state separately, alice from the offer and bob from the answer, so
    // one wait covers both before the peers are looked at.
    ASSERT_TRUE(runUntil([&] {
        return statusOf(*conference, bob) == ConferenceUserStatus::kOnAir &&
               statusOf(*bobs, alice) == ConferenceUserStatus::kOnAir;
    })) << "alice put bob on the air with his offer, bob applied alice's answer";
    EXPECT_TRUE(aliceMedia->livePeers().contains(bob.userId));
    EXPECT_TRUE(bobMedia->livePeers().contains(alice.userId));
    EXPECT_EQ(bob.activity(id)->status(), ActiveConferenceStatus::kOnAirHere);

    // Bob leaves.
    const auto joins = server().journal().entriesOfKind(kJoinKind);
    ASSERT_EQ(joins.size(), 2u);
    // Alice joined first and bob second, so the last join entry carries bob's connection. The id
    // is kept to check below that his leave closes that very connection.
    const std::uint64_t bobsConnection = joins.back().connectionId;
    bobs->leave(bob.delegate);
    ASSERT_TRUE(answered(bob, 2));
    EXPECT_TRUE(bob.delegate->last().succeeded());
    EXPECT_TRUE(server().journal().waitForKind(kLeaveKind, 1));
    EXPECT_TRUE(server().journal().waitUntilClosed(bobsConnection));
    EXPECT_FALSE(bob.conference(id));
    EXPECT_FALSE(anyAudioStarted(bob));
    // Bob's copy of the conference is gone, but his activity stays and falls back from on air to
    // live, as alice is still in the call.
    ASSERT_TRUE(
        runUntil([&] { return bob.activity(id)->status() == ActiveConferenceStatus::kLive; }));
    ASSERT_TRUE(
        runUntil([&] { return statusOf(*conference, bob) == ConferenceUserStatus::kLeft; }));
    EXPECT_FALSE(aliceMedia->livePeers().contains(bob.userId)) << "bob's source is removed";
    EXPECT_FALSE(bob.object<ConferenceManager>()->confIdToRejoin())
        << "a conference connection closed by a leave is no network error";
}

TEST_F(ConferenceSignallingTest, SwitchingLeavesTheFirstConferenceAndJoinsTheSecond) {
    aliceJoinsAConferenceWithBob();
    ASSERT_FALSE(HasFatalFailure());
    bobSwitchesIn();
    ASSERT_FALSE(HasFatalFailure());
    const std::string first = id;

    // A second conference of alice's with bob; bob switches to it.
    auto second = createConference(alice, {kBobId});
    ASSERT_TRUE(second);
    const std::string secondId = idOf(*second);
    ASSERT_TRUE(runUntil([&] { return bob.activity(secondId) != nullptr; }));
    bob.activity(secondId)->switchInto(bob.delegate);
    // Bob makes one call, yet it both leaves the first conference and joins the second; the
    // delegate hears a single outcome for it.
    ASSERT_TRUE(answered(bob, 2));
    ASSERT_TRUE(bob.delegate->last().succeeded()) << bob.delegate->last().error->description;

    EXPECT_TRUE(server().journal().waitForKind(kLeaveKind, 1)) << "the first one was left";
    ASSERT_TRUE(runUntil([&] {
        return bob.activity(first)->status() == ActiveConferenceStatus::kLive &&
               bob.activity(secondId)->status() == ActiveConferenceStatus::kOnAirHere;
    }));
    EXPECT_FALSE(bob.conference(first));
    EXPECT_TRUE(bob.conference(secondId)->audioSession()->isStarted());
    // A switch that left the first conference's media running would give 2 here.
    EXPECT_EQ(bobMedia->liveMedia(), 1);
}

TEST_F(ConferenceSignallingTest, TwoSwitchesAtOnceLeaveOneAudioSessionStarted) {
    auto first = createConference(alice, {kBobId});
    auto second = createConference(alice, {kBobId});
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(
        runUntil([&] { return bob.activity(idOf(*first)) && bob.activity(idOf(*second)); }));
    // Each activity runs its switch on its own executor.
    bob.activity(idOf(*first))->switchInto(bob.delegate);
    bob.activity(idOf(*second))->switchInto(bob.delegate);
    ASSERT_TRUE(answered(bob, 2));
    EXPECT_TRUE(bob.delegate->outcomes()[0].succeeded());
    EXPECT_TRUE(bob.delegate->outcomes()[1].succeeded());
    // Which switch ends up last is left open, so the started sessions are counted rather than one
    // conference named. Bob may no longer hold the conference he was moved out of, hence the null
    // check on `held`.
    int started = 0;
    for (const auto& each : {first, second}) {
        if (auto held = bob.conference(idOf(*each)); held && held->audioSession()->isStarted()) {
            ++started;
        }
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(bobMedia->liveMedia(), 1);
}

TEST_F(ConferenceSignallingTest, TheServerMovingTheUserElsewhereRaisesSwitchAndLeavesQuietly) {
    aliceJoinsAConferenceWithBob();
    ASSERT_FALSE(HasFatalFailure());
    bobSwitchesIn();
    ASSERT_FALSE(HasFatalFailure());
    // Read after bob's switch, when the latest join in the journal is his and not alice's.
    const std::uint64_t bobsConnection =
        server().journal().entriesOfKind(kJoinKind).back().connectionId;

    OMPushUp push;
    push.MutableExtension(OMPushUpRoot::own_user_switched_push_up)
        ->set_conference_id(KTGUID::dataWithGUID(*bobs->confId()));
    // This push travels over bob's connection to the conference, the one that must then close, and
    // not over his user connection.
    ASSERT_TRUE(server().pushOnConferenceConnection(KTGUID::dataWithGUID(*bobs->confId()),
                                                    KTGUID::dataWithGUID(bob.id()), push));
    ASSERT_TRUE(runUntil(
        [&] { return bob.activity(id)->status() == ActiveConferenceStatus::kOnAirElsewhere; }));
    EXPECT_TRUE(server().journal().waitUntilClosed(bobsConnection))
        << "the media connection closes";
    // The server itself moved the user, so the client closes its connection without sending a
    // leave. The journal is read after the close, when a leave sent on the way out would have had
    // its chance to arrive.
    EXPECT_TRUE(server().journal().entriesOfKind(kLeaveKind).empty()) << "no 13002";
    EXPECT_FALSE(anyAudioStarted(bob));
}

TEST_F(ConferenceSignallingTest, TheDestructionOfTheJoinedConferenceStopsItsMedia) {
    aliceJoinsAConferenceWithBob();
    ASSERT_FALSE(HasFatalFailure());
    // Only alice is told of the destruction; bob holds the conference from the invitation but has
    // not joined it.
    OMPushUp push;
    auto* destroyed = push.MutableExtension(OMPushUpRoot::conference_destroyed_push_up);
    destroyed->set_conference_id(KTGUID::dataWithGUID(*conference->confId()));
    destroyed->set_status(OM_CONFERENCE_STATUS_ATTENDED);
    server().pushToUser(KTGUID::dataWithGUID(alice.id()), push);
    // The fixture's own pointer keeps the conference object alive, so its audio session can still
    // be asked after alice's core has dropped the conference.
    ASSERT_TRUE(runUntil([&] { return !conference->audioSession()->isStarted(); }));
    EXPECT_FALSE(alice.conference(id));
    // The media count is waited for on its own, since it may reach 0 a little after the session
    // reports that it stopped.
    EXPECT_TRUE(runUntil([&] { return aliceMedia->liveMedia() == 0; }));
    EXPECT_TRUE(server().journal().entriesOfKind(kLeaveKind).empty());
}

}  // namespace
}  // namespace ombrel::testing
