// The activities: their factories, status texts and dates, and the join entry;
// the invitations' invited people on the local clock.
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/EndedConferenceActivity.h"
#include "core/model/Invitation.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/requests/ConferenceRequests.h"
#include "core/services/TimerService.h"
#include "pushes/PushUp.om.h"
#include "responses/Response.om.h"
#include "tests/core/conference/RecordingHandlers.h"
#include "tests/core/support/CoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::RecordingHandlerFactory;
using Names = std::vector<std::string>;

// The server's clock runs 5 s behind the local one.
constexpr std::int64_t kClockOffsetMs = 5000;

// The id goes in as the bytes that dataWithGUID gives, the form in which the messages carry it,
// and not as the GUID's text. The tests compare the text only after the factories have read those
// bytes back.
OMShortProfile member(const KTGUID& id, const std::string& nick) {
    OMShortProfile_Builder profile;
    profile.setUserId(KTGUID::dataWithGUID(id));
    profile.setNickname(nick);
    return *profile.build();
}

// Without a time the countdown field stays unset, which is not the same message as one that
// carries a time of 0, though the model reads both as 0 before it adds the clock offset.
OMInvitation invited(const KTGUID& id, std::optional<std::int64_t> serverTime) {
    OMInvitation_Builder invitation;
    invitation.setUser(member(id, "guest"));
    if (serverTime) {
        invitation.setCountdownTimestamp(*serverTime);
    }
    return *invitation.build();
}

OMConferenceInfo describing(const KTGUID& conferenceId) {
    OMConferenceInfo_Builder info;
    info.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    info.setConferenceTitle("Planning");
    return *info.build();
}

// Runs the activities against recording handlers, so that a request can be checked without a
// server to answer it, and with a clock offset that makes a forgotten or doubled conversion of a
// time show.
class Activities : public ombrel::testing::CoreFixture {
  protected:
    void SetUp() override {
        handlers = RecordingHandlerFactory::install(container());
        // Has to be settled before the base set-up runs. The tests set an offset of their own,
        // which needs the real timer service from the container and so comes after it.
        bindFixedServerClock = false;
        CoreFixture::SetUp();
        object<TimerService>()->setEcart(kClockOffsetMs);
    }
    std::shared_ptr<RecordingHandlerFactory> handlers;
};

// A count of seconds with a fraction doesn't convert to the clock's whole ticks by itself, hence
// the cast. For example, at(1.5s) is the date of a protocol timestamp of 1500 ms.
ActivityDate at(std::chrono::duration<double> sinceEpoch) {
    return ActivityDate(std::chrono::duration_cast<ActivityDate::duration>(sinceEpoch));
}

// Builds protocol messages by hand, passes each to its factory together with a fresh object from
// the container, and checks what the model made of them.
TEST_F(Activities, TheFactoriesTheirStatusTextsAndDates) {
    const KTGUID conferenceId = KTGUID::random();
    const KTGUID ann = KTGUID::random();
    const KTGUID ben = KTGUID::random();

    // The loaded active conference: dated by its invitation, people in order, the
    // deadlines on the local clock, status 0.
    OMActiveConferenceActivity_Builder loaded;
    loaded.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    loaded.setSecurityToken("TOKEN-A");
    loaded.setConferenceManagerHost("manager.example");
    loaded.setConferenceManagerPort(4700);
    loaded.setInvitationTimestamp(1500);
    loaded.addInvitation(invited(ann, 1000));
    loaded.addInvitation(invited(ben, 2000));
    loaded.setConferenceInfo(describing(conferenceId));
    auto active = ActiveConferenceActivity::activeConferencefromProtocol(
        *loaded.build(), object<ActiveConferenceActivity>());
    // The date is the invitation's timestamp as sent, without the clock offset. Only the deadlines
    // of the people are moved to the local clock: 1000 becomes 6000 and 2000 becomes 7000.
    EXPECT_EQ(active->date(), at(1.5s));
    EXPECT_EQ(active->status(), ActiveConferenceStatus::kLive);
    EXPECT_EQ(active->statusString(), "On air");
    EXPECT_EQ(active->identifier(), KTIdentifierValue(conferenceId.string()));
    EXPECT_EQ(active->managerPort(), 4700);
    ASSERT_EQ(active->users().size(), 2U);
    EXPECT_EQ(active->users()[0]->countDownTimestamp, 1000 + kClockOffsetMs);
    EXPECT_EQ(active->users()[1]->countDownTimestamp, 2000 + kClockOffsetMs);
    ASSERT_EQ(active->contacts().size(), 2U);
    EXPECT_EQ(active->contacts()[1]->userId(), ben);
    EXPECT_EQ(active->conferenceInfo()->summary(), "Planning");
    // The description is text that may end up in a log, so the security token must not be part of
    // it.
    EXPECT_EQ(active->description().find("TOKEN-A"), std::string::npos);

    // Its ended form: the invited people become the contacts, no invitations left.
    auto ended =
        active->endedActivityfromCurrentActiveConferenceActivity(object<EndedConferenceActivity>());
    EXPECT_EQ(ended->date(), active->date());
    EXPECT_EQ(ended->userIds(), (Names{ann.string(), ben.string()}));
    EXPECT_TRUE(ended->users().empty());
    EXPECT_EQ(ended->conferenceInfo(), active->conferenceInfo());
    EXPECT_EQ(ended->identifier(), KTIdentifierValue(conferenceId.string()));

    // The history's entries: statuses and their texts, and the end of the conference.
    struct Ended {
        std::int32_t protocolStatus;
        std::int32_t status;
        const char* text;
    };
    // The first three statuses keep their number. The 5 is none of them, and the factory turns it
    // into 0, so the entry reads as attended.
    for (Ended c : {Ended{0, 0, "Attended"}, Ended{1, 1, "Missed"}, Ended{2, 2, "Cancelled"},
                    Ended{5, 0, "Attended"}}) {
        OMEndedConferenceActivity_Builder history;
        history.setTimestamp(1500);
        history.setDuration(60);
        history.setStatus(c.protocolStatus);
        history.addParticipants(member(ann, "ann"));
        history.setConferenceInfo(describing(conferenceId));
        auto entry = EndedConferenceActivity::endedConferencefromProtocol(
            *history.build(), object<EndedConferenceActivity>());
        EXPECT_EQ(entry->status(), c.status) << c.protocolStatus;
        EXPECT_EQ(entry->statusString(), c.text) << c.protocolStatus;
        // The start of 1500 ms plus a duration of 60 seconds gives 61.5 s.
        EXPECT_EQ(entry->dateWithDuration(), at(61.5s));
        EXPECT_EQ(entry->userIds(), Names{ann.string()});
    }
    // Asked directly, the text for an unknown status is "Missed". This doesn't clash with the 5
    // above, which the factory had replaced by 0 before its text was looked up.
    EXPECT_EQ(EndedConferenceActivity::statusString(7), "Missed");

    // Scheduled: the next occurrence, or now while its conference runs; recurring
    // when it has a recurrence text; an empty live id is none, never a zero GUID.
    struct Scheduled {
        const char* name;
        std::string liveId;
        std::string recurrence;
        bool live;
        bool recurring;
    };
    const KTGUID running = KTGUID::random();
    for (const Scheduled& c :
         {Scheduled{"planned", "", "", false, false},
          Scheduled{"weekly", "", "Every week", false, true},
          Scheduled{"running", KTGUID::dataWithGUID(running), "", true, false}}) {
        SCOPED_TRACE(c.name);
        OMScheduledConferenceActivity_Builder planned;
        planned.setMeetId("meet-7");
        planned.setNextOccurrenceTimestamp(1500);
        planned.setRecurrenceString(c.recurrence);
        // The rule is set in all three cases, yet only the one with a recurrence text counts as
        // recurring: the text decides, not the rule.
        planned.setRecurrenceRule("FREQ=WEEKLY");
        // The first two cases leave the field out altogether instead of sending it empty.
        if (!c.liveId.empty()) {
            planned.setLiveConferenceId(c.liveId);
        }
        // One participant is known by mail alone and must come out without a profile; the other
        // has both. Their order is kept, which the checks by index rely on.
        OMScheduledMeetParticipant_Builder byMail;
        byMail.setMail("x@example.org");
        planned.addParticipants(*byMail.build());
        OMScheduledMeetParticipant_Builder withProfile;
        withProfile.setMail("ann@example.org");
        withProfile.setProfile(member(ann, "ann"));
        planned.addParticipants(*withProfile.build());
        planned.setConferenceInfo(describing(conferenceId));
        auto scheduled = ScheduledConferenceActivity::scheduledConferencefromProtocol(
            *planned.build(), object<ScheduledConferenceActivity>());
        EXPECT_EQ(scheduled->identifier(), KTIdentifierValue("meet-7"));
        EXPECT_EQ(scheduled->nextOccurenceDate(), at(1.5s));
        EXPECT_EQ(scheduled->isRecurring(), c.recurring);
        EXPECT_EQ(scheduled->liveConferenceId().has_value(), c.live);
        if (c.live) {
            EXPECT_EQ(*scheduled->liveConferenceId(), running.string());
            // The exact moment can't be known, so a minute of slack is allowed. That is still
            // enough to rule out the planned occurrence, which lies 1.5 s after the start of 1970.
            EXPECT_GT(scheduled->date(), std::chrono::system_clock::now() - 1min);
        } else {
            EXPECT_EQ(scheduled->date(), at(1.5s));
        }
        ASSERT_EQ(scheduled->participants().size(), 2U);
        EXPECT_FALSE(scheduled->participants()[0]->profile());
        EXPECT_EQ(scheduled->participants()[0]->email(), "x@example.org");
        ASSERT_TRUE(scheduled->participants()[1]->profile());
        EXPECT_EQ(scheduled->participants()[1]->profile()->userId(), ann);
    }

    // The demo entry: one per core, titled "Experience Ombrel".
    auto demo = DemoConferenceActivity::activityForDemoConference(container());
    // Asking again gives the same object and not an equal one, so a status set on it is seen by
    // whoever asks next.
    EXPECT_EQ(DemoConferenceActivity::activityForDemoConference(container()), demo);
    EXPECT_EQ(demo->name(), "Experience Ombrel");
}

// Four activities with the statuses 0 to 3 are switched into, and then the demo. The ended one
// sends nothing and leaves a log line, so three switch requests and one demo request make four
// answers.
TEST_F(Activities, SwitchIntoJoinsEveryActivityButAnEndedOne) {
    // Both handlers are set to record before anything is sent, so that the requests can be counted
    // afterwards.
    handlers->record("SwitchToConferenceHandler");
    handlers->record("CreateDemoConferenceHandler");
    auto caller = std::make_shared<ombrel::testing::RecordingRequestDelegate>();
    std::vector<std::shared_ptr<ActiveConferenceActivity>> reachable;
    for (std::int32_t status : {0, 1, 2, 3}) {
        auto activity = object<ActiveConferenceActivity>();
        activity->setConferenceId(KTGUID::random());
        activity->setStatus(status);
        activity->switchInto(caller);
        if (status != ActiveConferenceStatus::kEnded) {
            reachable.push_back(activity);
        }
    }
    // The demo starts whatever its status.
    auto demo = DemoConferenceActivity::activityForDemoConference(container());
    demo->setStatus(ActiveConferenceStatus::kEnded);
    demo->switchInto(caller);
    ASSERT_TRUE(runUntil([&] { return caller->count() == 4; }));
    // The fourth answer alone doesn't prove that there is no fifth. The extra time lets a request
    // wrongly sent for the ended activity show up in the count.
    runFor(100ms);
    EXPECT_EQ(caller->count(), 4U) << "the ended activity was not to be joined";

    auto switches = handlers->requestsOf<SwitchToConferenceRequest>("SwitchToConferenceHandler");
    // Each activity runs its request on an executor of its own: in any order.
    ASSERT_EQ(switches.size(), 3U);
    // One request for each reachable activity, with three requests in all, leaves no room for a
    // doubled one or one for the ended activity.
    for (const auto& activity : reachable) {
        EXPECT_EQ(std::count_if(
                      switches.begin(), switches.end(),
                      [&](const auto& request) { return request->conferenceActivity == activity; }),
                  1);
    }
    EXPECT_EQ(handlers->requests("CreateDemoConferenceHandler").size(), 1U);
    bool logged = false;
    for (const auto& line : log().lines()) {
        logged = logged || line.text == "Activity with status 2 not reachable";
    }
    EXPECT_TRUE(logged);
}

// Follows the people of one invitation push through the models: into an invitation, a conference
// and an activity, then from that activity to a conference and back.
TEST_F(Activities, AnInvitationsPeopleComeInOrderOnTheLocalClockAndTheActivityHearsOfNewOnes) {
    const KTGUID conferenceId = KTGUID::random();
    const KTGUID people[] = {KTGUID::random(), KTGUID::random(), KTGUID::random()};
    OMInvitationReceivedPushUp_Builder push;
    push.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    push.setInviterId(KTGUID::dataWithGUID(people[0]));
    push.setSecurityToken("TOKEN-B");
    push.addInvitations(invited(people[0], 1000));
    push.addInvitations(invited(people[1], 3000));
    push.addInvitations(invited(people[2], std::nullopt));
    push.setConferenceInfo(describing(conferenceId));
    // The message is kept because both the invitation and the activity are made from it.
    const auto message = push.build();

    auto invitation = Invitation::invitationWithProtocol(*message, object<Invitation>());
    ASSERT_EQ(invitation->users().size(), 3U);
    // The offset of 5000 is added to each time: 1000 gives 6000 and 3000 gives 8000. The missing
    // time counts as 0 and gives 5000, so the offset alone is left.
    const std::int64_t expected[] = {1000 + kClockOffsetMs, 3000 + kClockOffsetMs, kClockOffsetMs};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(invitation->users()[i]->user->userId(), people[i]) << i;
        EXPECT_EQ(invitation->users()[i]->countDownTimestamp, expected[i]) << i;
    }
    EXPECT_EQ(invitation->inviter(), people[0]);
    EXPECT_EQ(invitation->description().find("TOKEN-B"), std::string::npos);

    // Added to a conference, the one without a time is at once "No response".
    auto conference = Conference::conferenceFromInvitation(*invitation, object<Conference>());
    for (const auto& person : invitation->users()) {
        conference->addPendingUser(person->user, person->countDownTimestamp);
    }
    // A deadline of 5000 ms is a moment in 1970, long past, so there is no countdown left to run.
    EXPECT_EQ(conference->userWithId(people[2])->status(), ConferenceUserStatus::kNoResponse);
    EXPECT_FALSE(conference->userWithId(people[2])->hasCountDownTimer());

    // The activity of the same push; a newcomer is appended with its deadline as given.
    auto activity = ActiveConferenceActivity::activeConferenceActivtyFromInvitationProtocol(
        *message, object<ActiveConferenceActivity>());
    EXPECT_EQ(activity->users().size(), 3U);
    // Nothing that the push was given here dates the activity, so it keeps the default date.
    EXPECT_EQ(activity->date(), ActivityDate{});
    auto newcomer = object<ShortProfile>();
    newcomer->setUserId(KTGUID::random());
    activity->raiseUserInvited(newcomer, 42);
    ASSERT_EQ(activity->users().size(), 4U);
    EXPECT_EQ(activity->users()[3]->user, newcomer);
    // The deadline stays 42 and doesn't become 5042: the caller passes a time on the local clock
    // already, and adding the offset here would shift it twice.
    EXPECT_EQ(activity->users()[3]->countDownTimestamp, 42);
    activity->raiseStatusChanged(ActiveConferenceStatus::kEnded);
    // Raising the change only tells of it. The activity's own status stays as it was, and a caller
    // that wants it changed has to set it.
    EXPECT_EQ(activity->status(), ActiveConferenceStatus::kLive);

    // A conference made from the activity keeps the people as they are.
    auto fromActivity =
        Conference::conferenceFromActiveConferenceActivity(*activity, object<Conference>());
    // The three people of the push and the newcomer. The way back must neither lose one of them
    // nor add one twice.
    EXPECT_EQ(fromActivity->users().size(), 4U);
    auto back = ActiveConferenceActivity::activeConferenceFromConference(
        *fromActivity, object<ActiveConferenceActivity>());
    EXPECT_EQ(back->users().size(), 4U);
    EXPECT_EQ(back->securityToken(), "TOKEN-B");
    // The activity first had the default date, so this one was given on the way through the
    // conference. The minute of slack allows for the time the test takes.
    EXPECT_GT(back->date(), std::chrono::system_clock::now() - 1min);
}

}  // namespace
