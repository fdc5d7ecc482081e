// Starting conferences through the conference service and invitations, with two
// client cores against the stand-in: a new conference with members, "meet now",
// the conference of a scheduled meet and an accepted invitation, each ending on the
// air; and what a failure at each step leaves behind.
#include "core/handlers/HandlerErrors.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/services/TimerService.h"
#include "server/ServerIds.h"
#include "tests/core/signalling/StartFixture.h"

#include <algorithm>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// An answer that refuses one request: with `times` at 1, a later request of the same kind is
// answered as usual, so a test can script a single step to fail. The client reports it as
// RequestError::Rejected in the tests that look at the error.
ombrel::server::RequestAction refusalOnce() {
    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    refusal.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_message("scripted");
    refusal.times = 1;
    return refusal;
}

// The outcomes of one test pile up in alice.delegate. A test that sends more than one request
// therefore notes the count first and waits for `told + 1`; waiting for a fixed number could be
// satisfied by an earlier outcome.
class ConferenceStartTest : public StartFixture {
  protected:
    // Alice's clock runs this far ahead of the server's, so that a countdown taken
    // over as it came would show.
    static constexpr std::int64_t kAliceAhead = 7000;

    void SetUp() override {
        StartFixture::SetUp();
        // A failed ASSERT in the base's SetUp returns from that function alone, so without this
        // check the lines below would run on a client that may not be ready.
        if (HasFatalFailure()) {
            return;
        }
        alice.object<TimerService>()->setEcart(kAliceAhead);
        loadAliceBadges();
    }

    // Where each kind of request first reached the server, in the order received.
    std::size_t firstOfKind(int kind) {
        // Gives the position of the first match, or the number of entries when there is none: in a
        // journal of five requests, a kind never sent gives 5. An "is less than" check against a
        // missing kind can thus pass, so the last kind of a chain needs a check of its own. The
        // entries are copied into a local, which keeps both iterators on the same list even if
        // more requests arrive.
        const auto entries = server().journal().entries();
        auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const auto& entry) { return entry.requestKind == kind; });
        return static_cast<std::size_t>(found - entries.begin());
    }

    // A conference alice schedules with bob, once her activities list it.
    std::shared_ptr<ScheduledConferenceActivity> aliceSchedulesAMeetWithBob() {
        const std::size_t told = alice.delegate->count();
        alice.object<ConferenceService>()->createScheduledWithContacts(
            {kBobId}, {}, "Planning", "", 3'600'000, "", 1'900'000'000'000, alice.delegate);
        // The ASSERT macros work only in functions returning void, so a failure is recorded here
        // and null returned; callers must assert on the pointer before using it.
        if (!answered(alice, told + 1) || !alice.delegate->last().succeeded()) {
            ADD_FAILURE() << "the scheduling failed";
            return nullptr;
        }
        std::shared_ptr<ScheduledConferenceActivity> meet;
        // The success of the request is not taken as proof that the activity is listed, hence the
        // polling. If the wait runs out, `meet` is still null, and that null is what tells the
        // caller. With several scheduled meets listed, the last one visited would be returned;
        // these tests schedule one.
        runUntil([&] {
            for (const auto& object :
                 alice.object<ConferenceActivityRepository>()->getAllObjects()) {
                // The repository holds other kinds of activity too; the cast gives null for those
                // and they are passed over.
                if (auto scheduled =
                        std::dynamic_pointer_cast<ScheduledConferenceActivity>(object)) {
                    meet = scheduled;
                }
            }
            return meet != nullptr;
        });
        return meet;
    }

    // Reads the latest outcome, so it must be called before the same delegate hears of another
    // request. It is null when the result is not a ConferenceResult.
    std::shared_ptr<Conference> resultOf(Client& client) {
        auto result = client.delegate->last().resultAs<ConferenceResult>();
        return result ? result->conference : nullptr;
    }

    // Checks three separate views of the same state: the sound of the conference, the connection
    // of its master and the status of the filed activity. The activity is dereferenced without a
    // check, so it must be filed by the time this is called.
    void expectOnTheAir(Client& client, Conference& conference) {
        EXPECT_TRUE(conference.audioSession()->isStarted());
        EXPECT_TRUE(masterConnected(client, conference));
        EXPECT_EQ(client.activity(idOf(conference))->status(), ActiveConferenceStatus::kOnAirHere);
    }
};

TEST_F(ConferenceStartTest,
       CreateMakesAMeetingThenJoinsThenInvitesTheGuestWhoRingsToTheServersCountdown) {
    const std::int32_t badgeBefore = aliceLiveBadge();
    // `before` and `after` bracket the request on the server's clock, so the moment at which the
    // server starts the countdown lies between them, whatever the speed of the run.
    const std::int64_t before = ombrel::server::nowMilliseconds();
    alice.object<ConferenceService>()->createConference({kBobId}, alice.delegate);
    ASSERT_TRUE(answered(alice, 1));
    ASSERT_TRUE(alice.delegate->last().succeeded()) << alice.delegate->last().error->description;
    const std::int64_t after = ombrel::server::nowMilliseconds();
    auto conference = resultOf(alice);
    ASSERT_TRUE(conference);
    // The very same object, not an equal copy: the conference given to the caller is the one the
    // core keeps and goes on updating.
    EXPECT_EQ(alice.conference(idOf(*conference)), conference);
    expectOnTheAir(alice, *conference);

    const std::size_t meeting = firstOfKind(kCreateMeetingKind);
    const std::size_t create = firstOfKind(kCreateKind);
    const std::size_t join = firstOfKind(kJoinKind);
    const std::size_t invite = firstOfKind(kInviteKind);
    EXPECT_LT(meeting, create);
    EXPECT_LT(create, join);
    EXPECT_LT(join, invite);
    // Completes the chain above. Were no invitation sent, firstOfKind would give the number of
    // entries and "join before invite" would still pass. The earlier kinds need no such check, as
    // a missing one could not be less than its successor.
    ASSERT_LT(invite, server().journal().entries().size());
    // Copied rather than bound to a reference: GetExtension returns a reference into the entry,
    // and no variable here keeps that entry alive beyond the statement.
    const auto created = server()
                             .journal()
                             .entriesOfKind(kCreateKind)
                             .at(0)
                             .request.GetExtension(OMRequestRoot::create_conference_request);
    EXPECT_EQ(created.guest_ids_size(), 0) << "the invitation brings the guests";
    EXPECT_FALSE(created.meeting_id().empty());

    // Bob's core hears of the invitation (41000).
    EXPECT_TRUE(invitationTo(bob, idOf(*conference)));
    EXPECT_TRUE(runUntil([&] { return bob.activity(idOf(*conference)) != nullptr; }));

    // In alice's conference bob rings from the server's countdown, on alice's clock.
    ASSERT_TRUE(runUntil([&] { return conference->userWithId(bob.id()) != nullptr; }));
    auto guest = conference->userWithId(bob.id());
    EXPECT_EQ(guest->status(), ConferenceUserStatus::kRinging);
    EXPECT_TRUE(guest->hasCountDownTimer());
    // With `before` at 1000 and `after` at 1400, the countdown must lie between 8000 and 8400. A
    // server time of 1200 taken over unchanged would fall below the range, and one corrected
    // twice, 15200, above it.
    EXPECT_GE(guest->countDownTimestamp(), before + kAliceAhead);
    EXPECT_LE(guest->countDownTimestamp(), after + kAliceAhead);
    // The activity keeps its own list of users, filled separately from the conference's, so it is
    // waited for as well. Its size is asserted before the first element is read. Equal timestamps
    // show that both went through the same clock correction.
    ASSERT_TRUE(runUntil([&] { return alice.activity(idOf(*conference))->users().size() == 1; }));
    EXPECT_EQ(alice.activity(idOf(*conference))->users()[0]->countDownTimestamp,
              guest->countDownTimestamp());

    EXPECT_TRUE(runUntil([&] { return aliceLiveBadge() == badgeBefore + 1; }));
}

TEST_F(ConferenceStartTest, AFailedInvitationLeavesTheJoinedConferenceAndRaisesNoBadge) {
    const std::int32_t badgeBefore = aliceLiveBadge();
    // The invitation comes after the join, so at the time of this refusal alice is already in the
    // conference and there is something to undo.
    server().script().set(kInviteKind, refusalOnce());
    alice.object<ConferenceService>()->createConference({kBobId}, alice.delegate);
    ASSERT_TRUE(answered(alice, 1));
    ASSERT_FALSE(alice.delegate->last().succeeded());
    EXPECT_TRUE(alice.delegate->last().error->is(RequestErrorDomain, RequestError::Rejected))
        << alice.delegate->last().error->description;

    // The leave is waited for in the journal instead of being read at once, so the test does not
    // depend on whether it arrives before or after the failure is reported.
    ASSERT_TRUE(server().journal().waitForKind(kLeaveKind, 1)) << "the conference is left";
    EXPECT_FALSE(anyAudioStarted(alice));
    EXPECT_EQ(aliceMedia->liveMedia(), 0);
    // Exactly one join was sent, so the last joined id can only be that of the conference whose
    // invitation was refused. The id is read from the journal because a failed outcome gives no
    // conference to ask.
    ASSERT_EQ(server().journal().entriesOfKind(kJoinKind).size(), 1u);
    const std::string id = lastJoinedId();
    EXPECT_FALSE(alice.conference(id));
    EXPECT_FALSE(alice.object<MediaSessionStore>()->isMediaSessionRegistered(*KTGUID::guidRef(id)));
    // That something does not happen cannot be waited for with runUntil, whose condition would
    // hold from the start. The main queue runs for a while instead, so that a badge raised late
    // would still be seen.
    runFor(100ms);
    EXPECT_EQ(aliceLiveBadge(), badgeBefore);
}

TEST_F(ConferenceStartTest,
       MeetNowTakesThePendingGuestsFromTheAnswerAndRaisesTheBadgeBeforeTheJoin) {
    struct Case {
        const char* name;
        bool joinFails;
    };
    // Both rows run on the same clients, and the conference of the first still exists when the
    // second starts. Counts and badges are therefore taken anew in each row, and requests are read
    // from the end of the journal.
    for (const Case& row : {Case{"the join succeeds", false}, Case{"the join fails", true}}) {
        SCOPED_TRACE(row.name);
        const std::int32_t badgeBefore = aliceLiveBadge();
        const std::size_t told = alice.delegate->count();
        if (row.joinFails) {
            server().script().set(kJoinKind, refusalOnce());
        }
        alice.object<ConferenceService>()->meetNowWithGuestIds({kBobId}, {"carol@example.org"},
                                                               "Now?", alice.delegate);
        ASSERT_TRUE(answered(alice, told + 1));
        const auto& outcome = alice.delegate->last();
        EXPECT_EQ(outcome.succeeded(), !row.joinFails);
        if (row.joinFails) {
            EXPECT_TRUE(outcome.error->is(RequestErrorDomain, RequestError::Rejected))
                << outcome.error->description;
        }

        const auto asked = server().journal().entriesOfKind(
            OMRequestRoot::kCreateMeetNowConferenceRequestFieldNumber);
        ASSERT_FALSE(asked.empty());
        // The last of them, because in the second row the journal still holds the first row's
        // request. The reference stays valid as `asked` keeps the entries for the rest of the row.
        const auto& sent =
            asked.back().request.GetExtension(OMRequestRoot::create_meet_now_conference_request);
        ASSERT_EQ(sent.guest_ids_size(), 1);
        EXPECT_EQ(sent.guest_ids(0), KTGUID::dataWithGUID(bob.id()));
        ASSERT_EQ(sent.guest_mails_size(), 1);
        EXPECT_EQ(sent.guest_mails(0), "carol@example.org");
        EXPECT_EQ(sent.user_message(), "Now?");
        EXPECT_FALSE(sent.meeting_id().empty()) << "the meeting made first";

        // Kept whatever the join gave: the conference, with bob ringing as the answer
        // listed him, and its activity.
        const std::string id = lastJoinedId();
        auto conference = alice.conference(id);
        ASSERT_TRUE(conference);
        ASSERT_TRUE(runUntil([&] { return conference->userWithId(bob.id()) != nullptr; }));
        EXPECT_EQ(statusOf(*conference, bob), ConferenceUserStatus::kRinging);
        auto activity = alice.activity(id);
        ASSERT_TRUE(activity);
        ASSERT_EQ(activity->users().size(), 1u);
        EXPECT_EQ(activity->users()[0]->user->userId(), bob.id());
        if (row.joinFails) {
            EXPECT_FALSE(conference->audioSession()->isStarted());
            // Live but not on the air here: the activity tells that the conference runs, while
            // this client has no part in its sound.
            EXPECT_EQ(activity->status(), ActiveConferenceStatus::kLive);
        } else {
            EXPECT_EQ(resultOf(alice), conference);
            expectOnTheAir(alice, *conference);
        }
        // Raised before the join: also when the join failed.
        EXPECT_TRUE(runUntil([&] { return aliceLiveBadge() == badgeBefore + 1; }));
    }
}

TEST_F(ConferenceStartTest, FromAMeetTheActivityIsFiledAfterTheJoinAlreadyOnTheAir) {
    auto meet = aliceSchedulesAMeetWithBob();
    ASSERT_TRUE(meet);
    // Read after the scheduling, so that whatever the scheduling did to the badge is not counted
    // as the work of the start.
    const int badgeBefore = aliceLiveBadge();

    // The scheduling has already reported to this delegate. With that single outcome `told` is 1,
    // and the start is awaited as the second; waiting for one would return at once and read the
    // result of the scheduling.
    const std::size_t told = alice.delegate->count();
    alice.object<ConferenceService>()->createConferenceFromMeetId(meet->meetId(), alice.delegate);
    ASSERT_TRUE(answered(alice, told + 1));
    ASSERT_TRUE(alice.delegate->last().succeeded()) << alice.delegate->last().error->description;
    auto conference = resultOf(alice);
    ASSERT_TRUE(conference);
    // Filed on the air already when the caller hears of the join.
    ASSERT_TRUE(alice.activity(idOf(*conference)));
    EXPECT_EQ(alice.activity(idOf(*conference))->status(), ActiveConferenceStatus::kOnAirHere);
    expectOnTheAir(alice, *conference);
    EXPECT_EQ(server()
                  .journal()
                  .entriesOfKind(OMRequestRoot::kCreateConferenceFromMeetRequestFieldNumber)
                  .at(0)
                  .request.GetExtension(OMRequestRoot::create_conference_from_meet_request)
                  .meet_id(),
              meet->meetId());
    // The meet's guest was invited by the server, and rings as its answer said.
    EXPECT_TRUE(invitationTo(bob, idOf(*conference)));
    ASSERT_TRUE(runUntil([&] { return conference->userWithId(bob.id()) != nullptr; }));
    EXPECT_EQ(statusOf(*conference, bob), ConferenceUserStatus::kRinging);
    EXPECT_EQ(alice.activity(idOf(*conference))->users().size(), 1u);
    EXPECT_TRUE(runUntil([&] { return aliceLiveBadge() == badgeBefore + 1; }));
}

// The counterpart of a failed "meet now". There the activity and the badge come before the join
// and outlive its failure; here they come after it, so a refused join leaves the conference alone
// in the repository.
TEST_F(ConferenceStartTest, AFailedJoinFromAMeetKeepsTheConferenceButFilesNoActivityNorBadge) {
    auto meet = aliceSchedulesAMeetWithBob();
    ASSERT_TRUE(meet);
    const int badgeBefore = aliceLiveBadge();
    server().script().set(kJoinKind, refusalOnce());
    const std::size_t told = alice.delegate->count();
    alice.object<ConferenceService>()->createConferenceFromMeetId(meet->meetId(), alice.delegate);
    ASSERT_TRUE(answered(alice, told + 1));
    ASSERT_FALSE(alice.delegate->last().succeeded());
    EXPECT_TRUE(alice.delegate->last().error->is(RequestErrorDomain, RequestError::Rejected));

    // The refused join still reached the server, which is how the test learns the id of a
    // conference that the outcome does not give.
    ASSERT_EQ(server().journal().entriesOfKind(kJoinKind).size(), 1u);
    const std::string id = lastJoinedId();
    ASSERT_TRUE(alice.conference(id));
    EXPECT_FALSE(alice.conference(id)->audioSession()->isStarted());
    EXPECT_FALSE(alice.activity(id));
    runFor(100ms);
    EXPECT_EQ(aliceLiveBadge(), badgeBefore);

    // A meet the server does not know starts nothing.
    alice.object<ConferenceService>()->createConferenceFromMeetId("no such meet", alice.delegate);
    // Third outcome on the same delegate if the scheduling was the first: `told` is 1, the refused
    // join made it 2, and this failure makes it 3. The join count below stays at 1, so the failure
    // came before any join was tried.
    ASSERT_TRUE(answered(alice, told + 2));
    EXPECT_TRUE(alice.delegate->last().error->is(RequestErrorDomain, RequestError::Rejected));
    EXPECT_EQ(server().journal().entriesOfKind(kJoinKind).size(), 1u);
}

TEST_F(ConferenceStartTest, TheGuestAcceptsThroughItsInvitationAndBothAreOnTheAir) {
    auto conference = aliceMeetsBobNow();
    ASSERT_TRUE(conference);
    // Bob's core has its own object for the same conference, so the sound and connection of each
    // side are checked on that side's object.
    auto bobs = bobAccepts(*conference);
    ASSERT_TRUE(bobs);
    EXPECT_TRUE(bobs->audioSession()->isStarted());
    EXPECT_TRUE(masterConnected(bob, *bobs));
    EXPECT_TRUE(masterConnected(alice, *conference));
    EXPECT_EQ(bob.activity(idOf(*bobs))->status(), ActiveConferenceStatus::kOnAirHere);
    EXPECT_TRUE(bobMedia->livePeers().contains(alice.userId));
    // Waited for, unlike bob's view of alice just above: the accepting side is known to be
    // finished here, while alice's core learns of bob's arrival on its own time.
    EXPECT_TRUE(runUntil([&] { return aliceMedia->livePeers().contains(bob.userId); }));
}

TEST_F(ConferenceStartTest, AcceptingAStaleInvitationFailsAtOnceAndKeepsTheRunningConference) {
    // Bob must be on the air somewhere before the stale invitation is accepted; otherwise the test
    // could not show that the failure leaves a running conference alone.
    auto running = aliceMeetsBobNow();
    ASSERT_TRUE(running);
    auto bobs = bobAccepts(*running);
    ASSERT_TRUE(bobs);

    // A second invitation, to a conference that has ended since.
    auto ended = createConference(alice, {kBobId});
    ASSERT_TRUE(ended);
    auto stale = invitationTo(bob, idOf(*ended));
    ASSERT_TRUE(stale);
    // Bob's core must hold the conference before its end is announced. Without this wait, the
    // later one for its absence could pass at once, before the push had been handled.
    ASSERT_TRUE(runUntil([&] { return bob.conference(idOf(*ended)) != nullptr; }));
    OMPushUp destroyed;
    auto* push = destroyed.MutableExtension(OMPushUpRoot::conference_destroyed_push_up);
    push->set_conference_id(KTGUID::dataWithGUID(*ended->confId()));
    push->set_status(OM_CONFERENCE_STATUS_MISSED);
    server().pushToUser(KTGUID::dataWithGUID(bob.id()), destroyed);
    // Once the conference is gone from bob's repository, the invitation he still holds refers to
    // nothing his core knows.
    ASSERT_TRUE(runUntil([&] { return bob.conference(idOf(*ended)) == nullptr; }));

    // Joins made for the running conference are in the journal already, so what matters is that
    // their number does not grow.
    const std::size_t joins = server().journal().entriesOfKind(kJoinKind).size();
    const std::size_t told = bob.delegate->count();
    stale->accept(bob.delegate);
    ASSERT_TRUE(answered(bob, told + 1));
    ASSERT_FALSE(bob.delegate->last().succeeded());
    // The error has the join's own domain, not the RequestErrorDomain of a request the server
    // refused: the core finds that it does not hold the conference and sends nothing.
    EXPECT_TRUE(bob.delegate->last().error->is(JoinRequestDomain, JoinConferenceNotHeld))
        << bob.delegate->last().error->description;
    // Gives a late join, or a leave of the running conference, the time to show up before their
    // absence is checked.
    runFor(100ms);
    EXPECT_EQ(server().journal().entriesOfKind(kJoinKind).size(), joins);
    EXPECT_TRUE(server().journal().entriesOfKind(kLeaveKind).empty());
    EXPECT_TRUE(bobs->audioSession()->isStarted());
    EXPECT_EQ(bob.activity(idOf(*bobs))->status(), ActiveConferenceStatus::kOnAirHere);
}

}  // namespace
}  // namespace ombrel::testing
