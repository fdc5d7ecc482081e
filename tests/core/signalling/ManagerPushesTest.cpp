// The conference and activity managers' pushes and bus events: the network error
// raised once after a conference connection was lost, and the activity pushes.
#include "core/connection-control/ConnectionController.h"
#include "core/model/ContactInvitation.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/services/TimerService.h"
#include "platform/runloop/MainQueue.h"
#include "pushes/PushUp.pb.h"
#include "tests/core/signalling/SignallingFixture.h"
#include "tests/core/support/RecordingUpdateDelegate.h"
#include "toolkit/KTDateAdditions.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Pushes are sent from the server to bob, and their effect is read from his core's own objects.
// The network error is followed on alice's side, through a delegate that records the name of each
// property reported.
class ManagerPushesTest : public SignallingFixture {
  protected:
    // Bob's core reckons the server's clock as the client does, from its log-in.
    ManagerPushesTest() { bobServerClock = nullptr; }

    // Counts the reports of one name, so that a test can tell one report from two, which a check
    // for mere presence would not.
    int heard(const RecordingUpdateDelegate& delegate, const std::string& name) {
        return static_cast<int>(
            std::count(delegate.properties.begin(), delegate.properties.end(), name));
    }
    void pushToBob(const OMPushUp& push) { server().pushToUser(bob.wireId(), push); }

    // Runs the main queue over what is in it now, and what that posts meanwhile.
    void drainMainQueue() {
        // The posted block writes to this local, so it must run before the function returns.
        // Waiting for it ensures that on success, and shows that the blocks queued ahead of it
        // have run.
        bool reached = false;
        platform::MainQueue::main()->post([&] { reached = true; });
        ASSERT_TRUE(runUntil([&] { return reached; }));
    }

    // Alice's main connection is lost, and she logs in again, as the log-in screen
    // has her do.
    void aliceLogsInAgain() {
        auto controller = alice.object<ConnectionController>();
        server().resetUserConnections(alice.wireId());
        // Logging in before the controller has noticed the loss would meet the old connection
        // state, so the helper waits for Disconnected first.
        ASSERT_TRUE(
            runUntil([&] { return controller->currentState() == ConnectionState::Disconnected; }));
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    }
};

// The loss and its report are two steps. Losing the connection only makes the manager remember the
// conference's id; the next log-in raises the error and clears the id, so a further log-in finds
// nothing to report.
TEST_F(ManagerPushesTest, ALostConferenceConnectionRaisesTheNetworkErrorOnceAtTheNextLogIn) {
    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    const std::string id = idOf(*conference);
    ASSERT_TRUE(runUntil([&] { return bob.activity(id) != nullptr; }));
    auto join = std::make_shared<JoinConferenceRequest>();
    join->conference = conference;
    dispatch(alice, join);
    ASSERT_TRUE(answered(alice, 1));
    ASSERT_TRUE(alice.delegate->last().succeeded());
    // With bob in it, the conference outlives alice's connection.
    bob.activity(id)->switchInto(bob.delegate);
    ASSERT_TRUE(answered(bob, 1));
    ASSERT_TRUE(bob.delegate->last().succeeded());

    // Attached before the connection is lost, so that a report raised too early would be counted
    // as well.
    auto observer = std::make_shared<RecordingUpdateDelegate>();
    conference->addDelegate(observer);
    auto manager = alice.object<ConferenceManager>();
    // Only the conference's connection is reset here. The main connection stays up, which
    // separates the loss from the log-in that reports it.
    ASSERT_TRUE(server().resetConferenceConnection(wireIdOf(*conference), alice.wireId()));
    ASSERT_TRUE(runUntil([&] { return manager->confIdToRejoin() == id; }));
    EXPECT_EQ(heard(*observer, Conference::kNetworkErrorReport), 0) << "not before the log-in";

    aliceLogsInAgain();
    // A failed ASSERT inside the helper returns from the helper alone, so the test has to ask for
    // the failure and stop here itself.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntil([&] { return heard(*observer, Conference::kNetworkErrorReport) == 1; }));
    // The cleared id is what keeps the second log-in below quiet.
    EXPECT_FALSE(manager->confIdToRejoin());

    aliceLogsInAgain();
    ASSERT_FALSE(HasFatalFailure());
    // There is no event to wait for when nothing should happen. Emptying the main queue gives a
    // report posted by the log-in its chance to run before the count is read.
    drainMainQueue();
    EXPECT_EQ(heard(*observer, Conference::kNetworkErrorReport), 1)
        << "a second log-in raises nothing";
}

// The rows are steps of one story and depend on their order. The guest is added to the conference
// that the skewed invitation made, the destruction ends the one the first two rows changed, and
// the three scheduled rows add, replace and delete the same meet.
TEST_F(ManagerPushesTest, ActivityPushesChangeTheActivities) {
    auto conference = createConference(alice, {kBobId});
    ASSERT_TRUE(conference);
    const std::string id = idOf(*conference);
    const std::string wire = wireIdOf(*conference);
    ASSERT_TRUE(runUntil([&] { return bob.activity(id) != nullptr; }));
    ASSERT_TRUE(bob.conference(id)) << "the invitation's conference is filed";
    auto repository = bob.object<ConferenceActivityRepository>();

    // The server's clock an hour ahead of bob's: its times move back onto his.
    constexpr std::int64_t kSkew = -3'600'000;
    const std::string carol = KTGUID::dataWithGUID(KTGUID::random());
    const std::string dave = KTGUID::dataWithGUID(KTGUID::random());
    const std::string skewed = KTGUID::dataWithGUID(KTGUID::random());
    // The same id in text form: pushes carry the wire form, while bob's lookups take the string.
    const std::string skewedId = KTGUID::guidWithData(skewed)->string();
    // Ten seconds ago on the server's clock: ringing for twenty more seconds here.
    std::int64_t invitedAt = 0;
    // Reads invitedAt when called, not when defined. The skewed invitation's row sets it, and the
    // guest's row after it sends the same value.
    auto invitation = [&](const std::string& user) {
        OMInvitation invited;
        invited.mutable_user()->set_user_id(user);
        invited.mutable_user()->set_nickname("guest");
        invited.set_countdown_timestamp(invitedAt);
        return invited;
    };
    // Polled from before the push has taken effect, so a conference or participant not there yet
    // counts as false and is not dereferenced.
    auto ringsUntilTheServersDeadline = [&](const std::string& user) {
        auto held = bob.conference(skewedId);
        auto participant = held ? held->userWithId(*KTGUID::guidWithData(user)) : nullptr;
        return participant && participant->status() == ConferenceUserStatus::kRinging &&
               participant->countDownTimestamp() == invitedAt + kSkew;
    };
    // The activity keeps a countdown of its own beside the conference's participant, so both have
    // to be moved onto bob's clock. Any position in the list will do, and incomplete entries are
    // skipped.
    auto activityCountsDown = [&](const std::string& user) {
        auto activity = bob.activity(skewedId);
        if (!activity) {
            return false;
        }
        const auto& users = activity->users();
        return std::any_of(users.begin(), users.end(), [&](const auto& invited) {
            return invited && invited->user && invited->user->userId() &&
                   *invited->user->userId() == *KTGUID::guidWithData(user) &&
                   invited->countDownTimestamp == invitedAt + kSkew;
        });
    };

    // Filled when the meet is added and compared when it is updated. Holding the pointer keeps the
    // first object alive, so a replacement cannot turn up at the same address.
    std::shared_ptr<KTIdentifying> firstScheduled;
    OMScheduledConferenceActivity scheduled;
    scheduled.set_meet_id("meet-1");
    scheduled.set_recurrence_string("FREQ=WEEKLY");

    // The push is a function so that it is built when its row runs, after the earlier rows have
    // had their effect. The applied check is called again and again until it holds, so it must
    // bear being repeated.
    struct Row {
        const char* name;
        std::function<OMPushUp()> push;
        std::function<bool()> applied;
    };
    const Row rows[] = {
        {"own-joined",
         [&] {
             OMPushUp joined;
             joined.MutableExtension(OMPushUpRoot::own_conference_joined_push_up)
                 ->set_conference_id(wire);
             return joined;
         },
         [&] { return bob.activity(id)->status() == ActiveConferenceStatus::kOnAirElsewhere; }},
        {"own-declined",
         [&] {
             // Follows the row that set kOnAirElsewhere, so kLive here is a change and not the
             // state the activity began with.
             OMPushUp declined;
             declined.MutableExtension(OMPushUpRoot::own_conference_declined_push_up)
                 ->set_conference_id(wire);
             return declined;
         },
         [&] { return bob.activity(id)->status() == ActiveConferenceStatus::kLive; }},
        {"an invitation on a skewed server clock",
         [&] {
             // Set when this row runs, so the two rows before it are handled without the skew. It
             // stays in force for the rows that follow.
             bob.object<TimerService>()->setEcart(kSkew);
             // With bob's clock at 10,000,000 this gives 10,000,000 + 3,600,000 - 10,000 =
             // 13,590,000 on the server's. Adding kSkew brings it back to 9,990,000, ten seconds
             // before bob's now, which is what both checks expect.
             invitedAt = KTDateAdditions::currentTimeInMillis() - kSkew - 10'000;
             OMPushUp push;
             auto* received = push.MutableExtension(OMPushUpRoot::invitation_received_push_up);
             received->set_conference_id(skewed);
             received->set_security_token("token");
             received->set_inviter_id(alice.wireId());
             *received->add_invitations() = invitation(bob.wireId());
             *received->add_invitations() = invitation(carol);
             return push;
         },
         [&] { return ringsUntilTheServersDeadline(carol) && activityCountsDown(carol); }},
        {"a guest invited later on the skewed clock",
         [&] {
             OMPushUp push;
             // Names a conference bob already holds and carries only the new guest, so dave has to
             // be added to what the row before created.
             auto* invited = push.MutableExtension(OMPushUpRoot::user_invited_push_up);
             invited->set_conference_id(skewed);
             *invited->add_invitations() = invitation(dave);
             return push;
         },
         [&] { return ringsUntilTheServersDeadline(dave) && activityCountsDown(dave); }},
        {"destruction",
         [&] {
             OMPushUp destroyed;
             auto* end = destroyed.MutableExtension(OMPushUpRoot::conference_destroyed_push_up);
             end->set_conference_id(wire);
             end->set_status(OM_CONFERENCE_STATUS_CANCELLED);
             return destroyed;
         },
         [&] {
             // The cast gives null both when nothing is filed under the id and while the live
             // activity still is, so the check waits until the ended one has taken its place.
             auto ended =
                 std::dynamic_pointer_cast<EndedConferenceActivity>(repository->objectWithId(id));
             return !bob.activity(id) && ended && ended->statusString() == "Cancelled" &&
                    !bob.conference(id);
         }},
        {"scheduled added",
         [&] {
             OMPushUp added;
             *added.MutableExtension(OMPushUpRoot::scheduled_conference_activity_added_push_up)
                  ->add_scheduled_conferences_added() = scheduled;
             return added;
         },
         [&] {
             // Assigned on each poll, so the value kept is that of the poll which found the meet.
             firstScheduled = repository->objectWithId(std::string("meet-1"));
             return firstScheduled != nullptr;
         }},
        {"scheduled updated, and an update of a meet not held",
         [&] {
             OMPushUp updated;
             auto* push = updated.MutableExtension(
                 OMPushUpRoot::scheduled_conference_activity_updated_push_up);
             // A copy, so the scheduled message keeps its recurrence. It is copied again into the
             // push before its id is changed, so the first entry still names meet-1.
             OMScheduledConferenceActivity once = scheduled;
             once.set_recurrence_string("");
             *push->add_scheduled_conferences_updated() = once;
             once.set_meet_id("meet-unknown");
             *push->add_scheduled_conferences_updated() = once;
             return updated;
         },
         [&] {
             auto replaced = std::dynamic_pointer_cast<ScheduledConferenceActivity>(
                 repository->objectWithId(std::string("meet-1")));
             // The update must put a new object in the repository, not alter the old one, and an
             // update for an id it does not hold must not add one.
             return replaced && replaced != firstScheduled && !replaced->isRecurring() &&
                    !repository->objectWithId(std::string("meet-unknown"));
         }},
        {"scheduled deleted",
         [&] {
             OMPushUp deleted;
             deleted.MutableExtension(OMPushUpRoot::scheduled_conference_activity_deleted_push_up)
                 ->add_meet_deleted_ids("meet-1");
             return deleted;
         },
         [&] { return repository->objectWithId(std::string("meet-1")) == nullptr; }},
    };
    // A row that fails is recorded and the loop goes on, so a failure in an early row can bring
    // down later ones that build on it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pushToBob(row.push());
        EXPECT_TRUE(runUntil(row.applied));
    }
}

}  // namespace
}  // namespace ombrel::testing
