// The calls begun from the home screen, in the application against the stand-in,
// logged in as alice, with grace on a core of her own: each request's success and
// scripted failure and what the screen shows then, the room it opens and fills,
// invitations into a running conference, favourites, the demonstration's date, the
// news of conferences elsewhere, and grace's invitations with their answers.
#include "ViewController/Conference/InvitationForConferenceViewController.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Placeholders/ConferenceDetailsViewController.h"
#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/MeetingsListViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "core/managers/ConferenceManager.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceUser.h"
#include "core/model/Contact.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/Favorite.h"
#include "core/model/Invitation.h"
#include "core/model/ScheduledConferenceActivity.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/requests/ConferenceResults.h"
#include "core/services/ConferenceService.h"
#include "requests/Request.pb.h"
#include "server/ServerScript.h"
#include "tests/ViewController/home/HomeFixture.h"
#include "tests/core/signalling/InvitationRecorder.h"
#include "tests/core/support/ScriptedRefusal.h"
#include "toolkit/KTGUID.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::HomeFixture;
using ombrel::testing::InvitationRecorder;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using Root = OMRequestRoot;
using ombrel::testing::refusalOnce;

// Runs calls along their whole path: a test acts on the home screen or on a service, waits until
// the server's journal shows the request, then waits until the screen ends on a room, an error or
// nothing. Alice's side is the launched application, while grace's conferences begin on her own
// core and ring at alice's. A refusal is scripted for one kind of request before the action that
// sends it. The journal keeps earlier requests, so most checks compare a count with one taken
// before the action.
constexpr const char* kStartError = "The call could not start";
constexpr const char* kStartErrorMessage = "The conference could not be started. Please try again.";

class HomeCallsTest : public HomeFixture {
  protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the login would run on a half-built application.
        if (HasFatalFailure()) {
            return;
        }
        logInAsAlice();
    }

    std::shared_ptr<ConferenceViewController> room() { return home().conferenceViewController(); }
    // Null both when there is no room and when the room is open but not yet filled.
    std::shared_ptr<Conference> roomConference() { return room() ? room()->conference() : nullptr; }
    // The room on show, through the shell, with a conference in it.
    bool roomShowsAConference() {
        // Opening and filling are separate steps: after an accept the room is on show while its
        // conference is still null. Waiting on all three conditions keeps a test from going on too
        // early.
        return room() && app().conferenceViewController() == room() && roomConference();
    }
    // Lets a test call a service directly and still have the answer handled by the home screen.
    // The pointer is weak, so a pending request does not keep the screen alive.
    std::weak_ptr<KTAsyncRequestDelegate> asDelegate() {
        return std::static_pointer_cast<KTAsyncRequestDelegate>(app().contactsViewController());
    }
    // Counts by kind alone, whoever sent the request and however long ago, so take a count before
    // an action and compare with it.
    std::size_t received(int kind) { return server().journal().entriesOfKind(kind).size(); }
    // The refusal is used up by the next request of this kind, and later ones are answered as
    // usual. Script it before the request is sent.
    void refuseNext(int kind) { server().script().set(kind, refusalOnce()); }
    // Leaves through the room, as its Leave button does, and waits for the shell.
    void leaveRoom() {
        if (auto shown = room()) {
            shown->leaveConferenceAction();
        }
        // The room goes away only after events have run. Settling afterwards lets the shell finish
        // closing it, so the next step does not start in the middle of that.
        ASSERT_TRUE(processEventsUntil([&] { return !app().conferenceViewController(); }));
        settle();
    }
    QString waitingTitle() {
        return homeWaits() ? home().myPopupOver()->mainTitleWaiting()->text() : QString();
    }

    // A conference grace starts with alice, once alice's core has the invitation.
    std::shared_ptr<Invitation> graceCallsAlice() {
        // Grace logs in at the first call only. The recorder being set marks that this has been
        // done, and later calls reuse her session.
        if (!graceRecorder_) {
            EXPECT_TRUE(logInGrace());
            graceRecorder_ = std::make_shared<InvitationRecorder>();
            grace().object<ConferenceManager>()->addDelegate(graceRecorder_);
        }
        // graceRequests gathers the answers to all her calls, so this call's answer is the one
        // that raises the count above this value.
        const std::size_t told = graceRequests->count();
        grace().object<ConferenceService>()->meetNowWithGuestIds({kAliceId}, {}, "", graceRequests);
        EXPECT_TRUE(processEventsUntil([&] { return graceRequests->count() > told; }));
        EXPECT_TRUE(graceRequests->last().succeeded());
        auto created = graceRequests->last().resultAs<ConferenceResult>();
        gracesConference = created ? created->conference : nullptr;
        // Without a conference there is no id to wait for, so the helper gives up here and its
        // callers assert on the null.
        if (!gracesConference) {
            return nullptr;
        }
        // Waits for the popup of this very conference, so one left from an earlier call does not
        // pass for it.
        EXPECT_TRUE(processEventsUntil([&] { return invitationOnShow() != nullptr; }));
        return invitationOnShow();
    }
    std::shared_ptr<Invitation> invitationOnShow() {
        const auto& popup = home().invitationController();
        // A closed popup may still be held by the home screen, but it has no window any more, so
        // the window decides whether it is on show.
        if (!popup || !popup->window() || !gracesConference) {
            return nullptr;
        }
        const auto& invitation = popup->conferenceInvitation();
        return invitation && invitation->conferenceId() == gracesConference->confId() ? invitation
                                                                                      : nullptr;
    }
    // Reads alice's status from grace's own copy of the conference, which shows that the answer
    // travelled through the server. It gives -100 when there is no conference or alice is not in
    // it, so a caller can keep polling.
    std::int32_t aliceStatusForGrace() {
        auto user =
            gracesConference ? gracesConference->userWithId(*KTGUID::guidRef(kAliceId)) : nullptr;
        return user ? user->status() : -100;
    }

    // A meet alice schedules with grace; its id once her activities list it.
    std::string scheduleAMeet() {
        // A delegate of its own takes the answer, so the home screen does not react to the
        // scheduling.
        auto told = std::make_shared<ombrel::testing::RecordingRequestDelegate>();
        container().object<ConferenceService>()->createScheduledWithContacts(
            {kGraceId}, {}, "Planning", "", 3'600'000, "", 1'900'000'000'000, told);
        EXPECT_TRUE(processEventsUntil([&] { return told->count() == 1; }));
        std::string meetId;
        // The service's answer does not hand over the id here. It is read from alice's activities,
        // which may list the meet later than the answer comes, so the list is searched again until
        // an id turns up.
        processEventsUntil([&] {
            for (const auto& object :
                 container().object<ConferenceActivityRepository>()->getAllObjects()) {
                if (auto meet = std::dynamic_pointer_cast<ScheduledConferenceActivity>(object)) {
                    meetId = meet->meetId();
                }
            }
            return !meetId.empty();
        });
        EXPECT_FALSE(meetId.empty());
        return meetId;
    }

    std::shared_ptr<Conference> gracesConference;

  private:
    std::shared_ptr<InvitationRecorder> graceRecorder_;
};

TEST_F(HomeCallsTest, EachStartOpensTheRoomOnSuccessAndSaysSoOnFailure) {
    struct Case {
        const char* name;
        int kind;
        // Kept as a function so that each case does its work inside the loop, after the refusal
        // has been scripted and the count taken.
        std::function<void()> start;
        // Shown on a failure; none: the popup only goes.
        const char* failureTitle;
        // The scheduled list hears that a conference went on the air.
        bool onAir;
        // The home screen's own start waits under its popup; the list's does not.
        bool waits;
    };
    const Case cases[] = {
        {"call", Root::kCreateConferenceRequestFieldNumber,
         [this] { home().createConferenceWithUsers({kGraceId}); }, kStartError, true, true},
        {"meet-now with a mail", Root::kCreateMeetNowConferenceRequestFieldNumber,
         [this] { home().createMeetNowWithUserIds({kGraceId}, {"guest@example.org"}, "Join us"); },
         kStartError, true, true},
        {"scheduled meet", Root::kCreateConferenceFromMeetRequestFieldNumber,
         [this] {
             // The meet is scheduled anew in each round. A refusal scripted for this row concerns
             // the start from a meet alone, so the scheduling before it still succeeds.
             const std::string meetId = scheduleAMeet();
             container().object<ConferenceService>()->createConferenceFromMeetId(meetId,
                                                                                 asDelegate());
         },
         kStartError, true, false},
        {"demonstration", Root::kCreateDemoConferenceRequestFieldNumber,
         [this] { home().startDemo(); }, nullptr, false, true},
    };
    for (const bool fails : {false, true}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (fails ? ", refused" : ""));
            // The calls are counted per round; those of the round before would spoil the exact
            // comparisons below.
            home().conferencesListViewController()->clearCalls();
            if (fails) {
                refuseNext(row.kind);
            }
            const std::size_t sent = received(row.kind);
            row.start();
            // Read before any event has run, so the popup has to come up within the start itself
            // and not with the answer.
            EXPECT_EQ(homeWaits(), row.waits);
            ASSERT_TRUE(processEventsUntil([&] { return received(row.kind) > sent; }));
            if (!fails) {
                ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
                EXPECT_TRUE(homeShowsNoPopup());
                EXPECT_EQ(
                    home().conferencesListViewController()->callCount("updateActivityToOnAir"),
                    row.onAir ? 1 : 0);
                // A room that still holds a conference would turn the next start into an
                // invitation, and the request this loop waits for would never be sent.
                leaveRoom();
                continue;
            }
            if (row.failureTitle != nullptr) {
                ASSERT_TRUE(
                    processEventsUntil([&] { return homePopupTitle() == row.failureTitle; }));
                EXPECT_EQ(homePopupMessage(), kStartErrorMessage);
                home().hidePopup();
            } else {
                // The demonstration shows no error when refused, so the only sign of its failure
                // is that the waiting popup goes.
                ASSERT_TRUE(processEventsUntil([&] { return homeShowsNoPopup(); }));
            }
            // The checks that follow are for things that must not happen, so late effects get time
            // to show themselves first.
            idle();
            EXPECT_FALSE(roomConference());
            EXPECT_EQ(home().conferencesListViewController()->callCount("updateActivityToOnAir"),
                      0);
        }
    }
}

TEST_F(HomeCallsTest, AMeetNowWithoutMailsIsACallAndNothingStartsWithoutAnybody) {
    const std::size_t meetNows = received(Root::kCreateMeetNowConferenceRequestFieldNumber);
    // With neither users nor mails there is nobody to reach, so no waiting popup may come up, not
    // even for a moment before the server answers.
    home().createMeetNowWithUserIds({}, {}, std::nullopt);
    home().createConferenceWithUsers({});
    EXPECT_TRUE(homeShowsNoPopup()) << "nobody to call";

    home().createMeetNowWithUserIds({kGraceId}, {}, std::nullopt);
    EXPECT_EQ(waitingTitle(), "Starting the call");
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    // The mails decide the kind of request: with none, the meet-now goes out as an ordinary
    // create, and the meet-now count stays where it was.
    EXPECT_EQ(received(Root::kCreateConferenceRequestFieldNumber), 1u);
    EXPECT_EQ(received(Root::kCreateMeetNowConferenceRequestFieldNumber), meetNows);
}

TEST_F(HomeCallsTest, CallsIntoTheRunningConferenceInviteOnlyThoseNotInItAndShowNoPopup) {
    home().createConferenceWithUsers({kGraceId});
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    const auto conference = roomConference();
    // Who is left out of an invitation depends on the conference's user list, so grace has to be
    // in it before she is called again.
    ASSERT_TRUE(processEventsUntil([&] { return conference->users().count(kGraceId) == 1; }));
    // These counts are taken after the first call, so its own requests are not mistaken for new
    // ones.
    const std::size_t creates = received(Root::kCreateConferenceRequestFieldNumber);
    const std::size_t invites = received(Root::kInviteUserRequestFieldNumber);

    // Grace is in already: one invitation with nobody in it.
    home().createConferenceWithUsers({kGraceId});
    EXPECT_TRUE(homeShowsNoPopup());
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kInviteUserRequestFieldNumber) == invites + 1; }));
    // Entries are numbered from 0, so the old count is the index of the first new entry: with one
    // invitation before, the new one is entry 1.
    const auto invite =
        server().journal().entriesOfKind(Root::kInviteUserRequestFieldNumber)[invites];
    EXPECT_EQ(invite.request.GetExtension(Root::invite_user_request).guest_users_size(), 0);

    // A meet-now with a mail invites the users alone, into the same conference.
    home().createMeetNowWithUserIds({kGraceId, kBobId}, {"guest@example.org"}, "Join us");
    EXPECT_TRUE(homeShowsNoPopup());
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kInviteUserRequestFieldNumber) == invites + 2; }));
    const auto second =
        server().journal().entriesOfKind(Root::kInviteUserRequestFieldNumber)[invites + 1];
    // Grace is dropped because she is in the conference already, which leaves bob as the one
    // guest. The mail leads to no request of its own.
    ASSERT_EQ(second.request.GetExtension(Root::invite_user_request).guest_users_size(), 1);
    EXPECT_EQ(second.request.GetExtension(Root::invite_user_request).guest_users(0),
              KTGUID::dataWithGUID(*KTGUID::guidRef(kBobId)));
    EXPECT_EQ(received(Root::kCreateConferenceRequestFieldNumber), creates);
    EXPECT_EQ(received(Root::kCreateMeetNowConferenceRequestFieldNumber), 0u);
    // The pointers are compared, so the room must hold the same conference object and not a new
    // one with equal contents.
    EXPECT_EQ(roomConference(), conference);
}

TEST_F(HomeCallsTest, TheRoomReportsItsPeopleAndItsClosingClearsThemWhateverTheLeaveDid) {
    home().createConferenceWithUsers({kGraceId});
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    auto contacts = home().contactsListViewController();
    // Tells the home screen what a room tells it when somebody joins; the home screen passes the
    // id on to the contacts list.
    home().userWithIdHasBeenAddedToConference(kGraceId);
    EXPECT_THAT(contacts->inConferenceUsers(), ElementsAre(kGraceId));

    // The stand-in refuses the leave: the room is closed all the same.
    refuseNext(Root::kLeaveConferenceRequestFieldNumber);
    // Clears the record of calls, so the clearing found below belongs to this leave and to nothing
    // earlier.
    contacts->clearCalls();
    leaveRoom();
    EXPECT_THAT(contacts->calls(), Contains("clearInConferenceUserList"));
    EXPECT_THAT(contacts->inConferenceUsers(), IsEmpty());

    // A demonstration given to a room that held another conference counts its own.
    home().createConferenceWithUsers({kGraceId});
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    home().userWithIdHasBeenAddedToConference(kGraceId);
    contacts->clearCalls();
    home().startDemo();
    ASSERT_TRUE(processEventsUntil([&] {
        // The room held a conference all along, so its presence alone proves little. The contacts
        // list being cleared once is the sign that the demonstration has taken over.
        return roomConference() && roomConference()->confId() &&
               contacts->callCount("clearInConferenceUserList") == 1;
    }));
    EXPECT_THAT(contacts->inConferenceUsers(), IsEmpty());

    home().meetingsListViewController()->clearCalls();
    home().conferenceIsFinish();
    // ElementsAre takes the whole list of calls, so the end of a conference must lead to this one
    // reload and nothing more.
    EXPECT_THAT(home().meetingsListViewController()->calls(), ElementsAre("reloadData"));
    leaveRoom();
}

TEST_F(HomeCallsTest, ASecondDemonstrationStartKeepsTheFirstDate) {
    home().startDemo();
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    const auto demo = home().demoConference();
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->name(), DemoConferenceActivity::kDemoTitle);
    // Copied as a value, because the same object is read again after the second start and would
    // otherwise be compared with itself.
    const auto firstDate = demo->date();
    leaveRoom();
    // Lets the clock move on, so a date set anew by the second start would differ from the first.
    idle(20ms);

    home().showDemoIntroductionPopup();
    // The second start goes through the introduction popup's button, which must lead to the same
    // demonstration object as startDemo does.
    part<NSButtonColor>("demoActionButton")->click();
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    EXPECT_EQ(home().demoConference(), demo);
    EXPECT_EQ(demo->date(), firstDate);
    leaveRoom();
}

TEST_F(HomeCallsTest, FavouritesCallTheirContactsOrOpenWhatTheirKindSays) {
    // A null id makes a contact that has no user id, as needed for the last call in this test.
    auto contact = [&](const char* id) {
        auto made = container().object<Contact>();
        if (id != nullptr) {
            made->setUserId(*KTGUID::guidRef(id));
        }
        return made;
    };
    auto favourite = [&](std::int32_t type, std::vector<std::shared_ptr<Contact>> contacts) {
        auto made = container().object<Favorite>();
        made->setType(type);
        made->setContacts(std::move(contacts));
        return made;
    };

    // Another kind, and the information of several contacts: nothing.
    home().callFavorite(favourite(4, {contact(kGraceId)}));
    home().infoFavorite(favourite(0, {contact(kGraceId), contact(kBobId)}));
    // Lets a side view or popup that was opened by mistake appear before the checks that there is
    // none.
    settle();
    EXPECT_TRUE(homeShowsNoPopup());
    EXPECT_FALSE(app().isSideDisplayed());

    home().infoFavorite(favourite(0, {contact(kGraceId)}));
    settle();
    EXPECT_TRUE(app().isSideDisplayed()) << "the contact's details";
    // The side view is closed after each check, so the next time it is found open it must have
    // been opened by the next favourite.
    app().closeSideView();
    settle();

    home().callFavorite(favourite(2, {}));
    settle();
    EXPECT_TRUE(app().isSideDisplayed()) << "the import of contacts";
    app().closeSideView();
    settle();

    home().callFavorite(favourite(3, {}));
    EXPECT_EQ(homePopupTitle(), "Welcome to Ombrel");
    home().hidePopup();

    // A contact without a user id stays out of the call.
    // The call's guests are invited once its conference is joined.
    home().callFavorite(favourite(1, {contact(nullptr), contact(kGraceId)}));
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    ASSERT_TRUE(
        processEventsUntil([&] { return received(Root::kInviteUserRequestFieldNumber) == 1; }));
    const auto invite = server().journal().entriesOfKind(Root::kInviteUserRequestFieldNumber)[0];
    ASSERT_EQ(invite.request.GetExtension(Root::invite_user_request).guest_users_size(), 1);
    EXPECT_EQ(invite.request.GetExtension(Root::invite_user_request).guest_users(0),
              KTGUID::dataWithGUID(*KTGUID::guidRef(kGraceId)));
    leaveRoom();
}

TEST_F(HomeCallsTest, JoiningALiveConferenceOpensItsRoomOrSaysWhyNot) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "refused" : "joined");
        // Each round needs a conference of its own, since the successful one is joined and left.
        ASSERT_TRUE(graceCallsAlice());
        // The activity comes from alice's own repository, under the id of the conference that
        // grace started.
        auto activity = container().object<ConferenceActivityRepository>()->activeActivityWithId(
            gracesConference->confId()->string());
        ASSERT_TRUE(activity);
        home().meetingsListViewController()->clearCalls();
        if (fails) {
            refuseNext(Root::kJoinConferenceRequestFieldNumber);
        }
        activity->switchInto(asDelegate());
        // Both outcomes reload the meetings list, so the reload shows that the answer has been
        // handled. At least one is asked for and not exactly one, because other news of the
        // conference may reload it too.
        ASSERT_TRUE(processEventsUntil(
            [&] { return home().meetingsListViewController()->callCount("reloadData") >= 1; }));
        if (fails) {
            EXPECT_EQ(homePopupTitle(), "An error occurred");
            EXPECT_EQ(homePopupMessage(), kStartErrorMessage);
            EXPECT_FALSE(roomConference());
            home().hidePopup();
            // A refused join does not answer the invitation, so its popup is closed by hand before
            // grace calls again.
            home().invitationController()->close();
        } else {
            ASSERT_TRUE(roomShowsAConference());
            EXPECT_EQ(roomConference()->confId(), gracesConference->confId());
            EXPECT_TRUE(homeShowsNoPopup());
            leaveRoom();
        }
    }
}

TEST_F(HomeCallsTest, ACancelledMeetClosesItsDetailsAndARefusedOneKeepsThemWithTheError) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "refused" : "cancelled");
        const std::string meetId = scheduleAMeet();
        // The details must be open beforehand, because the two outcomes differ in whether they
        // stay open.
        app().displayActivityDetails(meetId);
        settle();
        ASSERT_TRUE(app().isSideDisplayed());
        auto scheduled = home().conferencesListViewController();
        scheduled->clearCalls();
        if (fails) {
            refuseNext(Root::kCancelScheduledConferenceRequestFieldNumber);
        }
        const std::size_t sent = received(Root::kCancelScheduledConferenceRequestFieldNumber);
        container().object<ConferenceService>()->cancelScheduledConferenceWithMeetId(meetId,
                                                                                     asDelegate());
        // The request alone does not show that its answer has been handled, so the visible result
        // is awaited as well: an error title when refused, a closed side view when cancelled.
        ASSERT_TRUE(processEventsUntil([&] {
            return received(Root::kCancelScheduledConferenceRequestFieldNumber) > sent &&
                   (fails ? !homePopupTitle().isEmpty() : !app().isSideDisplayed());
        }));
        settle();
        if (fails) {
            EXPECT_EQ(homePopupTitle(), "Error");
            EXPECT_TRUE(app().isSideDisplayed()) << "the details stay open";
            // The scheduled list is loaded again only when the meet has really gone; a refusal
            // leaves it as it is.
            EXPECT_EQ(scheduled->callCount("loadData"), 0);
            home().hidePopup();
            app().closeSideView();
            settle();
        } else {
            EXPECT_TRUE(homeShowsNoPopup());
            EXPECT_EQ(scheduled->callCount("loadData"), 1);
        }
    }
}

TEST_F(HomeCallsTest, NewsOfAConferenceElsewhereClosesOnlyTheRingingPopupOfThatConference) {
    struct Case {
        const char* name;
        // The three kinds of news share one signature, so a pointer to the method lets one loop
        // run them all.
        void (ContactsViewController::*news)(const KTGUID&);
        bool reloads;
    };
    const Case cases[] = {
        {"ended", &ContactsViewController::activeActivityDidEnded, false},
        {"declined elsewhere", &ContactsViewController::activeActivityDidOwnDeclined, false},
        {"joined elsewhere", &ContactsViewController::activeActivityDidOwnJoined, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The invitation is made on the spot with a random conference id, so neither grace nor the
        // server takes part and the popup depends on the news alone.
        auto invitation = container().object<Invitation>();
        invitation->setConferenceId(KTGUID::random());
        invitation->setInviter(*KTGUID::guidRef(kGraceId));
        home().invitationReceived(invitation, std::chrono::system_clock::now());
        // A copy of the shared pointer, so the popup can still be asked about its window and
        // ringing after it has closed.
        const auto popup = home().invitationController();
        ASSERT_TRUE(popup && popup->window());
        home().meetingsListViewController()->clearCalls();

        (home().*row.news)(KTGUID::random());
        EXPECT_TRUE(popup->window()) << "another conference";
        EXPECT_TRUE(popup->isRinging());
        (home().*row.news)(*invitation->conferenceId());
        EXPECT_FALSE(popup->window());
        EXPECT_FALSE(popup->isRinging());
        // Both pieces of news count, the one for another conference and the one for this. The
        // "joined elsewhere" row reloads 2 times, so the reload does not depend on a matching
        // popup.
        EXPECT_EQ(home().meetingsListViewController()->callCount("reloadData"),
                  row.reloads ? 2 : 0);
    }
}

TEST_F(HomeCallsTest, ASecondInvitationClosesTheFirstPopupUnanswered) {
    auto first = container().object<Invitation>();
    first->setConferenceId(KTGUID::random());
    home().invitationReceived(first, std::chrono::system_clock::now());
    // The home screen holds one popup at a time, so the first is kept here before the second
    // invitation takes its place.
    const auto firstPopup = home().invitationController();
    ASSERT_TRUE(firstPopup->window());
    // Must be read now, as the first popup has no window once the second invitation has arrived.
    const QRect firstFrame = firstPopup->window()->frameGeometry();
    auto second = container().object<Invitation>();
    second->setConferenceId(KTGUID::random());
    home().invitationReceived(second, std::chrono::system_clock::now());
    const auto secondPopup = home().invitationController();
    ASSERT_NE(firstPopup, secondPopup);
    EXPECT_FALSE(firstPopup->window());
    EXPECT_FALSE(firstPopup->isRinging());
    ASSERT_TRUE(secondPopup->window());
    EXPECT_EQ(secondPopup->window()->frameGeometry(), firstFrame) << "in the same place";
    EXPECT_EQ(secondPopup->conferenceInvitation(), second);
    // An answer sent by mistake would take a moment to reach the server, so this wait comes before
    // the two counts of zero.
    idle();
    EXPECT_EQ(received(Root::kDeclineInvitationRequestFieldNumber), 0u);
    EXPECT_EQ(received(Root::kLaterInvitationRequestFieldNumber), 0u);
}

TEST_F(HomeCallsTest, GracesCallRingsAndAliceAcceptsIntoARoomThatOpensFirst) {
    auto invitation = graceCallsAlice();
    ASSERT_TRUE(invitation);
    const auto popup = home().invitationController();
    EXPECT_FALSE(room()) << "no room before the answer";
    // The click is handled within this call and no events run until the wait below, so the checks
    // in between see the screen before the server has answered.
    QTest::mouseClick(popup->window()->findChild<QPushButton*>("acceptButton"), Qt::LeftButton);
    EXPECT_FALSE(popup->window());
    ASSERT_TRUE(room()) << "the room opens at once";
    EXPECT_EQ(app().conferenceViewController(), room());
    EXPECT_FALSE(roomConference()) << "and fills when the accept succeeds";
    EXPECT_TRUE(homeWaits());
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    EXPECT_EQ(roomConference()->confId(), gracesConference->confId());
    EXPECT_TRUE(homeShowsNoPopup());
    leaveRoom();
}

TEST_F(HomeCallsTest, ARefusedAcceptClosesTheEmptyRoomOrLeavesTheRunningOne) {
    // The room empty: the shell closes it.
    auto invitation = graceCallsAlice();
    ASSERT_TRUE(invitation);
    // An accept goes to the server as a join request, so that is the kind to refuse.
    refuseNext(Root::kJoinConferenceRequestFieldNumber);
    home().userDidAcceptInvitation(invitation);
    // The accept was given to the home screen directly and not through the popup's button, so the
    // popup has to be closed separately.
    home().invitationController()->close();
    // The room has to be open at this point; otherwise the wait for its closing would be over at
    // once and prove nothing.
    ASSERT_TRUE(room());
    ASSERT_TRUE(processEventsUntil([&] { return !app().conferenceViewController(); }));
    EXPECT_TRUE(homeShowsNoPopup());
    EXPECT_FALSE(room()) << "the shell let go of it";

    // A call running: the accept gave up its media, and the room leaves it.
    home().createConferenceWithUsers({kBobId});
    ASSERT_TRUE(processEventsUntil([&] { return roomShowsAConference(); }));
    // Keeps the running room alive after the shell lets go of it, so its recorded calls can still
    // be read.
    const auto running = room();
    invitation = graceCallsAlice();
    ASSERT_TRUE(invitation);
    refuseNext(Root::kJoinConferenceRequestFieldNumber);
    home().userDidAcceptInvitation(invitation);
    home().invitationController()->close();
    ASSERT_TRUE(processEventsUntil([&] { return !app().conferenceViewController(); }));
    // The shell closing is not enough here: the room held a live call, so it must also have been
    // told to leave it.
    EXPECT_THAT(running->calls(), Contains("leaveConferenceAction"));
    EXPECT_TRUE(homeShowsNoPopup());
    // The shell's fade of the closed room ends before the application goes.
    settle();
}

TEST_F(HomeCallsTest, AnAcceptAnsweredAfterTheRoomClosedLeavesTheConference) {
    auto invitation = graceCallsAlice();
    ASSERT_TRUE(invitation);
    const std::size_t leaves = received(Root::kLeaveConferenceRequestFieldNumber);
    // No events run between the accept and the closing of the room, so the answer can only be
    // handled when the room is already gone.
    home().userDidAcceptInvitation(invitation);
    home().invitationController()->close();
    ASSERT_TRUE(room());
    app().closeConference();  // the user closed the room at once
    settle();
    ASSERT_FALSE(room());
    // The server has let alice in although her screen shows nothing. Without this leave she would
    // stay in a conference she cannot see.
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kLeaveConferenceRequestFieldNumber) > leaves; }));
    EXPECT_FALSE(app().conferenceViewController()) << "no room opened for it";
    EXPECT_TRUE(homeShowsNoPopup());
}

TEST_F(HomeCallsTest, DeclineAndLaterReachGraceAndOnlyHidePopupsWhateverTheAnswer) {
    struct Case {
        const char* name;
        const char* button;
        int kind;
        // The status that grace's own core should show for alice once the answer has gone through.
        std::int32_t graceSees;
        const char* sound;
    };
    const Case cases[] = {
        {"decline", "declineButton", Root::kDeclineInvitationRequestFieldNumber,
         ConferenceUserStatus::kDeclined, InvitationForConferenceViewController::kDeclineSound},
        {"later", "laterButton", Root::kLaterInvitationRequestFieldNumber,
         ConferenceUserStatus::kLater, InvitationForConferenceViewController::kLaterSound},
    };
    for (const bool fails : {false, true}) {
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(row.name) + (fails ? ", refused" : ""));
            // Each answer uses up its invitation, so every round starts with a new conference from
            // grace.
            ASSERT_TRUE(graceCallsAlice());
            const auto popup = home().invitationController();
            if (fails) {
                refuseNext(row.kind);
            }
            const std::size_t sent = received(row.kind);
            popup->window()->findChild<QPushButton*>(row.button)->click();
            EXPECT_FALSE(popup->window());
            // The answer's sound goes on after the window has gone.
            const auto sound = soundPlayer->sound(row.sound);
            ASSERT_TRUE(sound);
            EXPECT_TRUE(sound->isPlaying());
            // The ringing has to stop as soon as the button is pressed, even though the server has
            // not answered yet.
            EXPECT_FALSE(
                soundPlayer->sound(InvitationForConferenceViewController::kIncomingCallSound)
                    ->isPlaying());
            EXPECT_TRUE(homeWaits());
            // The waiting popup goes when the answer comes, refused or not. Waiting for the
            // request and then for the popup covers both outcomes, and a refusal must leave no
            // error on show.
            ASSERT_TRUE(processEventsUntil([&] { return received(row.kind) > sent; }));
            ASSERT_TRUE(processEventsUntil([&] { return homeShowsNoPopup(); }));
            // Grace learns of the answer only if the server took it, so her view is not checked
            // after a refusal.
            if (!fails) {
                EXPECT_TRUE(
                    processEventsUntil([&] { return aliceStatusForGrace() == row.graceSees; }));
            }
            // Ends the sound by hand, as the refused round uses the same one again and must not
            // find it playing from before.
            sound->finish();
        }
    }
    // Checked once after all the rounds: neither answer, accepted by the server or refused, may
    // have opened a room.
    EXPECT_FALSE(room());
}

}  // namespace
