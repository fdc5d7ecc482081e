// The conference history against the stand-in: the load, reconciled with the
// conferences the client holds and filed by the activity repository; the clear
// timestamps as the server records them; the missed-conference badge after the
// history was cleared, here or in another session.
#include "core/managers/BadgeManager.h"
#include "core/model/Badge.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/Event.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/repositories/BadgeRepository.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"
#include "core/services/BadgeService.h"
#include "pushes/PushUp.pb.h"
#include "tests/core/signalling/SignallingFixture.h"

#include <chrono>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// A moment well inside the stand-in's range, in milliseconds since 1970.
constexpr std::int64_t kEpoch = 1'700'000'000'000;

// The helpers that wait for an answer note how many alice's delegate has had, send the request and
// wait for one more, so they can follow other requests within the same test.
class ActivitiesTest : public SignallingFixture {
  protected:
    // Alice's activity repository emptied and loaded again from the server.
    std::shared_ptr<ConferenceActivityRepository> reloadedActivities() {
        auto repository = alice.object<ConferenceActivityRepository>();
        repository->flush();
        // The first call is made to start the load and its result is dropped; the polling below
        // then waits until the repository has a list, which may be an empty one.
        repository->getEndedActivities();
        EXPECT_TRUE(runUntil([&] { return repository->getEndedActivities().has_value(); }));
        return repository;
    }

    std::shared_ptr<ActivitiesLoadedResult> load() {
        const std::size_t told = alice.delegate->count();
        dispatch(alice, std::make_shared<LoadActivitiesRequest>());
        // These are expectations and not assertions because an assertion can't leave a function
        // that returns a value. The caller therefore has to check the result for null before it
        // reads it.
        EXPECT_TRUE(answered(alice, told + 1));
        EXPECT_TRUE(alice.delegate->last().succeeded());
        return alice.delegate->last().resultAs<ActivitiesLoadedResult>();
    }

    // A failed assertion here only leaves this helper, so a caller that must not go on has to ask
    // HasFatalFailure afterwards.
    void clearActivities() {
        const std::size_t told = alice.delegate->count();
        dispatchOneWay(std::make_shared<ClearActivitiesRequest>());
        ASSERT_TRUE(answered(alice, told + 1));
        ASSERT_TRUE(alice.delegate->last().succeeded());
    }

    // Runs a one-way `request` on alice's executor, answered to her delegate.
    template <typename Request>
    void dispatchOneWay(std::shared_ptr<Request> request) {
        // Held by the fixture, so that the executor outlives this call while the answer is still
        // to come. A second dispatch replaces it.
        oneWayExecutor = alice.object<RequestExecutor>();
        oneWayExecutor->dispatchOneWayAsync(std::move(request), alice.delegate);
    }

    // The start is in milliseconds but the duration in seconds. Each entry gets a random
    // conference id, so that several entries in one history stay distinct.
    static OMEndedConferenceActivity ended(std::int64_t startMs, std::int32_t seconds,
                                           OMConferenceStatus status) {
        OMEndedConferenceActivity activity;
        activity.set_timestamp(startMs);
        activity.set_duration(seconds);
        activity.set_status(status);
        activity.mutable_conference_info()->set_conference_id(
            KTGUID::dataWithGUID(KTGUID::random()));
        return activity;
    }

    // `client`'s counters loaded, with the missed-conference counter at `missed`.
    void loadBadgesWithMissed(Client& client, int missed) {
        auto waiting = std::make_shared<RecordingRequestDelegate>();
        // Only a false return is waited on; after a true one the counters count as loaded. The
        // push comes after the load, so that the load can't overwrite the number it sets.
        if (!client.object<BadgeService>()->loadBadgesWithDelegate(waiting)) {
            ASSERT_TRUE(runUntil([&] { return waiting->count() == 1; }));
        }
        OMPushUp push;
        auto* counter = push.MutableExtension(OMPushUpRoot::badge_counter_updated_push_up)
                            ->add_badge_counters();
        counter->set_badge_counter_type(OM_BADGE_COUNTER_TYPE_MISSED_CONFERENCES);
        counter->set_number(missed);
        server().pushToUser(KTGUID::dataWithGUID(client.id()), push);
        ASSERT_TRUE(runUntil([&] { return missedOf(client) == missed; }));
    }
    std::int32_t missedOf(Client& client) {
        auto badge = client.object<BadgeRepository>()->badgeOfType(Badge::kMissedConference);
        // A missing badge reads as -1, so that a wait for zero missed conferences can't be met by
        // a badge that isn't there.
        return badge ? badge->value() : -1;
    }

    std::shared_ptr<RequestExecutor> oneWayExecutor;
};

// Alice holds two conferences that were created alike, but joins only one, and has dropped a third
// that bob created. The load has to tell the first two apart by the audio running in this client,
// and bring the third back.
TEST_F(ActivitiesTest, TheLoadReadsTheHeldConferencesAudioAndAddsTheOthers) {
    auto heard = createConference(alice, {kBobId});
    auto quiet = createConference(alice, {kBobId});
    auto foreign = createConference(bob, {kAliceId});
    ASSERT_TRUE(heard && quiet && foreign);
    auto join = std::make_shared<JoinConferenceRequest>();
    join->conference = heard;
    dispatch(alice, join);
    ASSERT_TRUE(answered(alice, 1));
    ASSERT_TRUE(alice.delegate->last().succeeded());
    ASSERT_TRUE(heard->audioSession()->isStarted());
    // Alice hears of bob's conference from its invitation; then she lets it go.
    const std::string foreignId = idOf(*foreign);
    ASSERT_TRUE(runUntil([&] { return alice.conference(foreignId) != nullptr; }));
    // With the object gone from the repository, the conference found after the load can only be
    // one that was filed anew.
    alice.object<ConferenceRepository>()->deleteObject(alice.conference(foreignId));
    ASSERT_FALSE(alice.conference(foreignId));

    auto result = load();
    ASSERT_TRUE(result);
    std::map<std::string, std::int32_t> statuses;
    for (const auto& activity : result->activities[ActivitiesLoadedResult::activeKey()]) {
        auto active = std::dynamic_pointer_cast<ActiveConferenceActivity>(activity);
        ASSERT_TRUE(active && active->conferenceId());
        statuses[active->conferenceId()->string()] = active->status();
    }
    // The map is keyed by conference id, so a size of three means three different conferences, and
    // an entry listed twice wouldn't make up for a missing one.
    ASSERT_EQ(statuses.size(), 3U);
    EXPECT_EQ(statuses[idOf(*heard)], ActiveConferenceStatus::kOnAirHere);
    EXPECT_EQ(statuses[idOf(*quiet)], ActiveConferenceStatus::kLive);
    auto added = alice.conference(foreignId);
    ASSERT_TRUE(added) << "the load files the conference it did not hold";
    // The foreign object belongs to bob's client; alice's has to be one of its own for the same
    // conference id.
    EXPECT_NE(added, foreign);
    EXPECT_EQ(alice.conference(idOf(*heard)), heard) << "a held conference stays the same object";
}

TEST_F(ActivitiesTest, EndedAndScheduledActivitiesLandWhereTheRepositoryFilesThem) {
    const std::string aliceWire = KTGUID::dataWithGUID(alice.id());
    server().addEndedConference(aliceWire, ended(kEpoch, 60, OM_CONFERENCE_STATUS_MISSED));
    // This one starts 5 s after the missed one but ends 45 s before it (15 s against 60 s after
    // kEpoch). A list sorted by newest start would therefore swap the two, which the order checks
    // below would show.
    server().addEndedConference(aliceWire, ended(kEpoch + 5000, 10, OM_CONFERENCE_STATUS_ATTENDED));
    auto schedule = std::make_shared<CreateScheduledRequest>();
    schedule->contacts = {kBobId};
    schedule->title = "Planning";
    schedule->duration = 3'600'000;
    // One day after kEpoch, in milliseconds.
    schedule->startTime = kEpoch + 86'400'000;
    dispatchOneWay(schedule);
    ASSERT_TRUE(answered(alice, 1));
    ASSERT_TRUE(alice.delegate->last().succeeded());

    auto result = load();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->activities[ActivitiesLoadedResult::endedKey()].size(), 2U);
    ASSERT_EQ(result->activities[ActivitiesLoadedResult::scheduledKey()].size(), 1U);
    auto meet = std::dynamic_pointer_cast<ScheduledConferenceActivity>(
        result->activities[ActivitiesLoadedResult::scheduledKey()][0]);
    ASSERT_TRUE(meet);

    // The repository is emptied and filled again, so the checks below see what a fresh load files
    // and nothing left over from the request above.
    auto repository = reloadedActivities();
    auto endedList =
        repository->getEndedActivities().value_or(std::vector<std::shared_ptr<Activity>>{});
    ASSERT_EQ(endedList.size(), 2U);
    auto first = std::dynamic_pointer_cast<EndedConferenceActivity>(endedList[0]);
    auto second = std::dynamic_pointer_cast<EndedConferenceActivity>(endedList[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->status(), EndedConferenceStatus::kMissed) << "the server's order";
    EXPECT_EQ(second->status(), EndedConferenceStatus::kAttended);
    // The 60 seconds of the entry are 60,000 ms on top of its start.
    EXPECT_EQ(first->dateWithDuration(), Event::dateFromMilliseconds(kEpoch + 60'000));
    EXPECT_TRUE(std::dynamic_pointer_cast<ScheduledConferenceActivity>(
        repository->objectWithId(meet->meetId())))
        << "a scheduled activity under its meet id";
}

// The timestamp sent is the greatest start or end in the loaded history, plus 999 ms. With no
// history it is 0 + 999. In the second case the ends are kEpoch + 25,000 and kEpoch + 10,000 +
// 100,000, so kEpoch + 110,999 is sent. In the third a conference of no length starts and ends at
// kEpoch + 200,000, which is later than both.
TEST_F(ActivitiesTest, TheClearTimestampIsTheLatestDateOrEndPlus999AndTheOwnClearResetsMissed) {
    const std::string aliceWire = KTGUID::dataWithGUID(alice.id());
    loadBadgesWithMissed(alice, 3);
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int32_t>> added;  // start ms, seconds
        std::int64_t expected;
    };
    // Each case adds to the history the server already holds.
    const Case cases[] = {
        {"no ended activity", {}, 999},
        {"a later end listed first", {{kEpoch, 25}, {kEpoch + 10'000, 100}}, kEpoch + 110'999},
        {"ends before a later start", {{kEpoch + 200'000, 0}}, kEpoch + 200'999},
    };
    for (const Case& each : cases) {
        for (const auto& [start, seconds] : each.added) {
            server().addEndedConference(aliceWire,
                                        ended(start, seconds, OM_CONFERENCE_STATUS_ATTENDED));
        }
        // The client has to know the entries just added before it clears, as the expected
        // timestamp is worked out from them.
        reloadedActivities();
        // The clear of the case before left the badge at 0, which would meet the wait below before
        // this clear had done anything.
        loadBadgesWithMissed(alice, 3);
        clearActivities();
        // The helpers' assertions end only the helpers, so the loop has to stop here itself.
        ASSERT_FALSE(HasFatalFailure()) << each.name;
        EXPECT_TRUE(runUntil([&] { return missedOf(alice) == 0; })) << each.name;
        auto sent =
            server().journal().entriesOfKind(OMRequestRoot::kClearActivitiesRequestFieldNumber);
        ASSERT_FALSE(sent.empty()) << each.name;
        // The journal gathers the clear requests of all the cases so far; the last one belongs to
        // this case.
        EXPECT_EQ(
            sent.back().request.GetExtension(OMRequestRoot::clear_activities_request).timestamp(),
            each.expected)
            << each.name;
    }
}

// Bob gets a missed conference after his history was loaded, then hears that his activities were
// cleared in another session. A clear dated before that conference leaves it counted, and one
// dated after it leaves none.
TEST_F(ActivitiesTest, TheClearedPushCountsTheMissedConferencesEndedSinceTheLoadAfterIt) {
    // A missed conference in bob's loaded history, which the recount never reads.
    server().addEndedConference(KTGUID::dataWithGUID(bob.id()),
                                ended(kEpoch, 60, OM_CONFERENCE_STATUS_MISSED));
    auto repository = bob.object<ConferenceActivityRepository>();
    repository->flush();
    repository->getEndedActivities();
    ASSERT_TRUE(runUntil([&] { return repository->getEndedActivities().has_value(); }));

    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    const std::string id = idOf(*conference);
    ASSERT_TRUE(runUntil([&] { return bob.activity(id) != nullptr; }));
    // The moment is taken from bob's own record, as that is the date compared with the clear. The
    // cast cuts off any fraction of a millisecond, so started + 1 is still later than the full
    // date.
    const std::int64_t started = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     bob.activity(id)->date().time_since_epoch())
                                     .count();
    OMPushUp destroyed;
    auto* end = destroyed.MutableExtension(OMPushUpRoot::conference_destroyed_push_up);
    end->set_conference_id(KTGUID::dataWithGUID(*conference->confId()));
    end->set_status(OM_CONFERENCE_STATUS_MISSED);
    server().pushToUser(KTGUID::dataWithGUID(bob.id()), destroyed);
    // The id stays the same while the active entry becomes an ended one, so the wait looks at the
    // type. Only then is there a missed conference to count.
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<EndedConferenceActivity>(repository->objectWithId(id)) !=
               nullptr;
    }));

    const std::pair<std::int64_t, std::int32_t> cases[] = {{started - 1000, 1}, {started + 1, 0}};
    for (const auto& [timestamp, count] : cases) {
        // Seven differs from both expected counts, so the wait below can't be met by the number
        // that was there before the push.
        loadBadgesWithMissed(bob, 7);
        OMPushUp cleared;
        cleared.MutableExtension(OMPushUpRoot::own_activities_cleared_push_up)
            ->set_timestamp(timestamp);
        server().pushToUser(KTGUID::dataWithGUID(bob.id()), cleared);
        // The count is copied under its own name because before C++20 a lambda can't capture a
        // structured binding.
        EXPECT_TRUE(runUntil([&, count = count] { return missedOf(bob) == count; })) << timestamp;
    }
}

}  // namespace
}  // namespace ombrel::testing
