// The conference and activity managers' pushes and bus events: the network error
// raised once after a media connection failed, and the activity pushes.
#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "core/connection/events/MediaConnectionClosedMonitorEvent.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "pushes/PushUp.pb.h"
#include "tests/core/signalling/SignallingFixture.h"
#include "tests/core/support/RecordingUpdateDelegate.h"

#include <algorithm>
#include <chrono>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

class ManagerPushesTest : public SignallingFixture {
  protected:
    int heard(const RecordingUpdateDelegate& delegate, const std::string& name) {
        return static_cast<int>(
            std::count(delegate.properties.begin(), delegate.properties.end(), name));
    }
    void pushToBob(const OMPushUp& push) {
        server().pushToUser(KTGUID::dataWithGUID(bob.id()), push);
    }
};

TEST_F(ManagerPushesTest, AFailedMediaConnectionRaisesTheNetworkErrorOnceAtTheNextLogIn) {
    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    auto observer = std::make_shared<RecordingUpdateDelegate>();
    conference->addDelegate(observer);
    auto bus = alice.object<KTEventBus>();
    auto manager = alice.object<ConferenceManager>();

    bus->publishEvent(std::make_shared<MediaConnectionClosedMonitorEvent>(idOf(*conference)));
    bus->publishEvent(std::make_shared<AuthenticatedMonitorEvent>(alice.id(), KTGUID::random()));
    runFor(200ms);
    EXPECT_EQ(heard(*observer, Conference::kNetworkErrorReport), 0) << "a close without an error";

    bus->publishEvent(std::make_shared<MediaConnectionClosedMonitorEvent>(
        idOf(*conference), platform::Error("Connection", 5, "reset")));
    ASSERT_TRUE(runUntil([&] { return manager->confIdToRejoin().has_value(); }));
    bus->publishEvent(std::make_shared<AuthenticatedMonitorEvent>(alice.id(), KTGUID::random()));
    ASSERT_TRUE(runUntil([&] { return heard(*observer, Conference::kNetworkErrorReport) == 1; }));
    bus->publishEvent(std::make_shared<AuthenticatedMonitorEvent>(alice.id(), KTGUID::random()));
    runFor(200ms);
    EXPECT_EQ(heard(*observer, Conference::kNetworkErrorReport), 1)
        << "a second log-in raises nothing";
    EXPECT_FALSE(manager->confIdToRejoin());
}

TEST_F(ManagerPushesTest, ActivityPushesChangeTheActivities) {
    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    const std::string id = idOf(*conference);
    const std::string wire = KTGUID::dataWithGUID(*conference->confId());
    ASSERT_TRUE(runUntil([&] { return bob.activity(id) != nullptr; }));

    ASSERT_TRUE(bob.conference(id)) << "the invitation's conference is filed";

    OMPushUp joined;
    joined.MutableExtension(OMPushUpRoot::own_conference_joined_push_up)->set_conference_id(wire);
    pushToBob(joined);
    ASSERT_TRUE(runUntil(
        [&] { return bob.activity(id)->status() == ActiveConferenceStatus::kOnAirElsewhere; }));

    OMPushUp declined;
    declined.MutableExtension(OMPushUpRoot::own_conference_declined_push_up)
        ->set_conference_id(wire);
    pushToBob(declined);
    ASSERT_TRUE(
        runUntil([&] { return bob.activity(id)->status() == ActiveConferenceStatus::kLive; }));

    OMPushUp destroyed;
    auto* end = destroyed.MutableExtension(OMPushUpRoot::conference_destroyed_push_up);
    end->set_conference_id(wire);
    end->set_status(OM_CONFERENCE_STATUS_CANCELLED);
    pushToBob(destroyed);
    ASSERT_TRUE(runUntil([&] { return bob.activity(id) == nullptr; }));
    auto ended = std::dynamic_pointer_cast<EndedConferenceActivity>(
        bob.object<ConferenceActivityRepository>()->objectWithId(id));
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->statusString(), "Cancelled");
    EXPECT_TRUE(runUntil([&] { return bob.conference(id) == nullptr; }))
        << "the conference manager drops it too";

    // Scheduled conferences: added, updated, deleted.
    OMScheduledConferenceActivity scheduled;
    scheduled.set_meet_id("meet-1");
    scheduled.set_recurrence_string("FREQ=WEEKLY");
    OMPushUp added;
    *added.MutableExtension(OMPushUpRoot::scheduled_conference_activity_added_push_up)
         ->add_scheduled_conferences_added() = scheduled;
    pushToBob(added);
    auto repository = bob.object<ConferenceActivityRepository>();
    ASSERT_TRUE(
        runUntil([&] { return repository->objectWithId(std::string("meet-1")) != nullptr; }));
    auto first = repository->objectWithId(std::string("meet-1"));

    scheduled.set_recurrence_string("");
    OMPushUp updated;
    *updated.MutableExtension(OMPushUpRoot::scheduled_conference_activity_updated_push_up)
         ->add_scheduled_conferences_updated() = scheduled;
    scheduled.set_meet_id("meet-unknown");
    *updated.MutableExtension(OMPushUpRoot::scheduled_conference_activity_updated_push_up)
         ->add_scheduled_conferences_updated() = scheduled;
    pushToBob(updated);
    ASSERT_TRUE(runUntil([&] { return repository->objectWithId(std::string("meet-1")) != first; }));
    auto replaced = std::dynamic_pointer_cast<ScheduledConferenceActivity>(
        repository->objectWithId(std::string("meet-1")));
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->isRecurring());
    EXPECT_FALSE(repository->objectWithId(std::string("meet-unknown"))) << "not held: dropped";

    OMPushUp deleted;
    deleted.MutableExtension(OMPushUpRoot::scheduled_conference_activity_deleted_push_up)
        ->add_meet_deleted_ids("meet-1");
    pushToBob(deleted);
    ASSERT_TRUE(
        runUntil([&] { return repository->objectWithId(std::string("meet-1")) == nullptr; }));
}

}  // namespace
}  // namespace ombrel::testing
