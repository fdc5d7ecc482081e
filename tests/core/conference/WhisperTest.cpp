// The whisper pushes as the main connection delivers them, and the whisper and
// conference requests the services and invitations hand to their executors.
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/model/Conference.h"
#include "core/model/WhisperInvitation.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/repositories/WhisperInvitationRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/services/ConferenceService.h"
#include "core/services/WhisperService.h"
#include "platform/runloop/MainQueue.h"
#include "pushes/PushUp.pb.h"
#include "tests/core/conference/RecordingHandlers.h"
#include "tests/core/support/CoreFixture.h"
#include "toolkit/KTCacheObjectDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ombrel::testing::RecordingHandlerFactory;
using Names = std::vector<std::string>;

// What the conference window hears of the whisper invitations.
class WhisperObserver final : public KTCacheObjectDelegate {
  public:
    // Each notification becomes one entry, its kind followed by the invitation's identifier, so a
    // test can compare the whole history with a list of strings.
    void cacheConnectorDidAddNewObject(const std::shared_ptr<KTCacheConnector>&,
                                       const Object& object) override {
        heard("add " + describeIdentifier(object->identifier()));
    }
    void cacheConnectorDidUpdateObject(const std::shared_ptr<KTCacheConnector>&,
                                       const Object& object) override {
        heard("update " + describeIdentifier(object->identifier()));
    }
    // A flush names no object: it is one entry, however many invitations went away.
    void cacheConnectorDidFlush(KTCacheConnector&) override { heard("flush"); }

    Names names;
    bool allOnMainThread = true;

  private:
    void heard(std::string what) {
        names.push_back(std::move(what));
        // Once a notification arrives off the main thread the flag stays false, so a single check
        // at the end covers all the earlier ones.
        allOnMainThread = allOnMainThread && platform::MainQueue::main()->isMainThread();
    }
};

// Alice logged in, in a conference with Bob and Carol on the air.
class Whispers : public ombrel::testing::CoreFixture {
  protected:
    void SetUp() override {
        // Installed ahead of the base set-up because the first registered handler factory is the
        // one that holds.
        handlers = RecordingHandlerFactory::install(container());
        CoreFixture::SetUp();
        platform::Error error;
        // No handler name is recorded yet, so the login still runs through the ordinary handlers.
        // A failure here ends the set-up, and the test body is then skipped.
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        conference = object<Conference>();
        conference->setConfId(KTGUID::random());
        conference->setSecurityToken(kToken);
        // Both have to be users of the conference: a whisper request from an id it doesn't know is
        // dropped, and bobUser() and carolUser() look them up here.
        for (const KTGUID& id : {bob, carol}) {
            conference->addConferenceUser(id, 1, 2, 3);
        }
        // Pushes name their conference only by id, so it needs its id first and then its place in
        // the repository for them to reach it.
        object<ConferenceRepository>()->addObject(conference);
        repository = object<WhisperInvitationRepository>();
        service = object<WhisperService>();
        service->registerWhisperDelegate(observer);
    }

    // Ids travel in pushes in this form, whereas the invitation identifiers are built from
    // string(); the two are not interchangeable.
    std::string wire(const KTGUID& id) const { return KTGUID::dataWithGUID(id); }
    void push(const OMPushUp& message) {
        server().pushToUser(wire(*KTGUID::guidRef(kAliceId)), message);
    }
    template <typename Extension>
    OMPushUp whisperPush(const Extension& extension, const KTGUID& conferenceId,
                         const KTGUID& userId) {
        OMPushUp message;
        auto* payload = message.MutableExtension(extension);
        payload->set_conference_id(wire(conferenceId));
        // The push types name their user field differently. The payload type depends on the
        // template argument, so only the branch whose setter exists is compiled, and one helper
        // serves them all.
        if constexpr (requires { payload->set_inviter_id(""); }) {
            payload->set_inviter_id(wire(userId));
        } else if constexpr (requires { payload->set_guest_id(""); }) {
            payload->set_guest_id(wire(userId));
        } else {
            payload->set_user_id(wire(userId));
        }
        return message;
    }
    // Pushes `message`, then a marker push that changes nothing, and waits for the
    // marker: every push before it has been handled.
    void deliver(const OMPushUp& message) {
        push(message);
        OMPushUp marker = whisperPush(OMPushUpRoot::whisper_accepted_push_up, confId(), carol);
        // Resetting the status first makes the wait meaningful: an earlier marker left it at 1,
        // which would otherwise satisfy the condition before this marker arrives. The marker is
        // about Carol so that Bob's state, which the tests check, stays as the message left it.
        carolUser()->setWhisperStatus(0);
        push(marker);
        ASSERT_TRUE(runUntil([&] { return carolUser()->whisperUserStatus() == 1; }));
    }
    // Needs the id that SetUp gives the conference, as the pointer is dereferenced unchecked.
    KTGUID confId() const { return *conference->confId(); }
    std::shared_ptr<ConferenceUser> bobUser() const { return conference->userWithId(bob); }
    std::shared_ptr<ConferenceUser> carolUser() const { return conference->userWithId(carol); }
    // The conference's id directly followed by the inviter's, with no separator. One inviter can
    // therefore have just one pending invitation per conference, which is why Bob's second request
    // counts as a duplicate.
    std::string invitationIdOf(const KTGUID& inviter) const {
        return confId().string() + inviter.string();
    }

    // A recognisable text, so that a search of the descriptions can show whether the token turns
    // up in them.
    static constexpr const char* kToken = "WHISPER-TOKEN-9";
    const KTGUID bob = KTGUID::random();
    const KTGUID carol = KTGUID::random();
    std::shared_ptr<RecordingHandlerFactory> handlers;
    std::shared_ptr<Conference> conference;
    std::shared_ptr<WhisperInvitationRepository> repository;
    std::shared_ptr<WhisperService> service;
    std::shared_ptr<WhisperObserver> observer = std::make_shared<WhisperObserver>();
};

// The parts build on each other: the invitation Bob makes first is the one cancelled next, it
// stays through the three answers, and it is what the closing connection finally flushes.
TEST_F(Whispers, TheFourPushesChangeTheWhisperStatusTheFlagAndThePendingInvitations) {
    // Bob asks Alice to whisper; a second request of his is kept out, and requests
    // from strangers or about unknown conferences are dropped.
    deliver(whisperPush(OMPushUpRoot::whisper_invitation_received_push_up, confId(), bob));
    ASSERT_EQ(repository->getAllObjects().size(), 1U);
    auto invitation = repository->whisperInvitationWithId(invitationIdOf(bob));
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->identifier(), KTIdentifierValue(invitationIdOf(bob)));
    EXPECT_EQ(invitation->conference(), conference);
    EXPECT_EQ(invitation->inviter(), bobUser());
    EXPECT_FALSE(invitation->cancelled());
    deliver(whisperPush(OMPushUpRoot::whisper_invitation_received_push_up, confId(), bob));
    deliver(
        whisperPush(OMPushUpRoot::whisper_invitation_received_push_up, confId(), KTGUID::random()));
    deliver(whisperPush(OMPushUpRoot::whisper_invitation_received_push_up, KTGUID::random(), bob));
    EXPECT_EQ(repository->getAllObjects().size(), 1U);
    // The same object as before, so the duplicate was turned away and did not replace the first
    // invitation.
    EXPECT_EQ(repository->whisperInvitationWithId(invitationIdOf(bob)), invitation);
    // Of the three extra pushes only Bob's repeat gets as far as the repository and its log line.
    // The stranger's request and the one for an unknown conference are dropped earlier, so the
    // count is 1 and not 3. The text has to match the log's spelling exactly.
    int keptOut = 0;
    for (const auto& line : log().lines()) {
        keptOut += line.text.starts_with("BE CAREFULL - Identifier already exists") ? 1 : 0;
    }
    EXPECT_EQ(keptOut, 1);

    // Bob gives up before Alice answers: the invitation stays, marked cancelled, and
    // Bob's whisper status is left alone.
    observer->names.clear();
    // The same push has another effect below, where Bob is marked as whispering: there it clears
    // the flag and sets kLeft.
    deliver(whisperPush(OMPushUpRoot::whisper_left_push_up, confId(), bob));
    EXPECT_TRUE(invitation->cancelled());
    EXPECT_EQ(repository->whisperInvitationWithId(invitationIdOf(bob)), invitation);
    EXPECT_EQ(bobUser()->whisperUserStatus(), WhisperUserStatus::kNone);
    // The observer may hear of the change after the push itself has been handled, so this needs a
    // wait of its own.
    ASSERT_TRUE(runUntil([&] { return !observer->names.empty(); }));
    EXPECT_EQ(observer->names, Names{"update " + invitationIdOf(bob)});

    // Alice's own invitation to Bob, as its handler marks it: accepted, declined,
    // and, whispering again, left.
    struct Step {
        const char* name;
        bool whisperingBefore;
        OMPushUp push;
        bool whisperingAfter;
        std::int32_t status;
    };
    // Every row starts with the flag set: accepting keeps it, declining and leaving clear it. Each
    // row also expects a different status from the row before, so a value left over from the
    // previous push can't pass.
    const Step steps[] = {
        {"accepted", true, whisperPush(OMPushUpRoot::whisper_accepted_push_up, confId(), bob), true,
         WhisperUserStatus::kAccepted},
        {"declined", true, whisperPush(OMPushUpRoot::whisper_declined_push_up, confId(), bob),
         false, WhisperUserStatus::kDeclined},
        {"left", true, whisperPush(OMPushUpRoot::whisper_left_push_up, confId(), bob), false,
         WhisperUserStatus::kLeft},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Set afresh for each row, because the declined push leaves the flag false and the left
        // push must find it true.
        bobUser()->setIsWhispering(step.whisperingBefore);
        deliver(step.push);
        EXPECT_EQ(bobUser()->isWhispering(), step.whisperingAfter);
        EXPECT_EQ(bobUser()->whisperUserStatus(), step.status);
    }
    // Still Bob's cancelled invitation: answers to Alice's own invitation neither remove it nor
    // add another.
    EXPECT_EQ(repository->getAllObjects().size(), 1U);
    EXPECT_TRUE(observer->allOnMainThread);

    // The main connection closes: no invitation survives it.
    observer->names.clear();
    server().closeUserConnections(wire(*KTGUID::guidRef(kAliceId)));
    // The server's side closes first and the client notices later, so both the emptied repository
    // and the notification are waited for.
    ASSERT_TRUE(runUntil([&] { return repository->getAllObjects().empty(); }));
    ASSERT_TRUE(runUntil([&] { return !observer->names.empty(); }));
    // One flush and no entry per invitation, although Bob's was still there.
    EXPECT_EQ(observer->names, Names{"flush"});
}

// Calls each entry point once with its own distinct values, then checks the kept requests field by
// field. The recorded handlers stand in for the real ones, so nothing here depends on how the
// server would respond.
TEST_F(Whispers, InvitationsServicesAndAnswersHandTheirRequestsOver) {
    for (const char* name :
         {"InviteWhisperHandler", "LeaveWhisperHandler", "AcceptWhisperHandler",
          "DeclineWhisperHandler", "CreateConferenceHandler", "CreateConferenceFromMeetHandler",
          "CancelScheduledConferenceHandler", "SearchPstnPhoneNumberHandler",
          "CreateMeetNowHandler", "CreateScheduledHandler"}) {
        // No answer is given, so these handlers return a null response. The delegate still hears
        // an outcome for each request, and the test looks at the outcomes' types, not at their
        // success.
        handlers->record(name);
    }
    // accept() and decline() are called on an invitation, so one has to be pending first.
    deliver(whisperPush(OMPushUpRoot::whisper_invitation_received_push_up, confId(), bob));
    auto invitation = repository->whisperInvitationWithId(invitationIdOf(bob));
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->description().find(kToken), std::string::npos);
    EXPECT_EQ(conference->description().find(kToken), std::string::npos);

    auto caller = std::make_shared<ombrel::testing::RecordingRequestDelegate>();
    service->inviteWhisperWithUser(carolUser(), conference, caller);
    // Stopping a whisper goes out as a LeaveWhisper request.
    service->stopWhisperWithUser(carolUser(), conference, caller);
    invitation->accept(caller);
    invitation->decline(caller);
    auto conferences = object<ConferenceService>();
    conferences->createConference({"G1"}, caller);
    conferences->createConferenceFromMeetId("meet-1", caller);
    conferences->cancelScheduledConferenceWithMeetId("meet-2", caller);
    // Built with an explicit length, as the node id is a string of raw bytes and not readable
    // text.
    conferences->getPstnSubNodeWithParentId(std::string("\x05\x06", 2), 3, caller);
    conferences->meetNowWithGuestIds({"G2"}, {"g@example.org"}, "hello", caller);
    conferences->createScheduledWithContacts({"G3"}, {"h@example.org"}, "Weekly", "Agenda", 3600000,
                                             "FREQ=WEEKLY", 1700000000000, caller);
    // Two whisper calls on the service, two on the invitation and six on the conference service
    // make ten outcomes. Waiting for all of them comes before the at(0) lookups below, which throw
    // when nothing was kept.
    ASSERT_TRUE(runUntil([&] { return caller->count() == 10; }));

    Names types;
    for (const auto& outcome : caller->outcomes()) {
        types.push_back(outcome.identifier.requestType());
    }
    // Each object runs its requests on its own executor: the order across them is free.
    std::sort(types.begin(), types.end());
    // The expected names must be in sorted order too; a name that begins another comes first, so
    // CreateConference stands before CreateConferenceFromMeet.
    EXPECT_EQ(types,
              (Names{"AcceptWhisper", "CancelScheduledConference", "CreateConference",
                     "CreateConferenceFromMeet", "CreateMeetNow", "CreateScheduled",
                     "DeclineWhisper", "InviteWhisper", "LeaveWhisper", "SearchPstnPhoneNumber"}));

    auto invite = handlers->requestsOf<InviteWhisperRequest>("InviteWhisperHandler").at(0);
    // Compares pointers: the request carries the very conference and user objects passed in, not
    // copies.
    EXPECT_EQ(invite->conference, conference);
    EXPECT_EQ(invite->guest, carolUser());
    auto leave = handlers->requestsOf<LeaveWhisperRequest>("LeaveWhisperHandler").at(0);
    EXPECT_EQ(leave->user, carolUser());
    // Accepting and declining both hand over the invitation itself, in the field `whisper`.
    EXPECT_EQ(handlers->requestsOf<AcceptWhisperRequest>("AcceptWhisperHandler").at(0)->whisper,
              invitation);
    EXPECT_EQ(handlers->requestsOf<DeclineWhisperRequest>("DeclineWhisperHandler").at(0)->whisper,
              invitation);
    EXPECT_EQ(
        handlers->requestsOf<CreateConferenceRequest>("CreateConferenceHandler").at(0)->guests,
        Names{"G1"});
    EXPECT_EQ(
        handlers->requestsOf<CreateConferenceFromMeetRequest>("CreateConferenceFromMeetHandler")
            .at(0)
            ->meetId,
        "meet-1");
    EXPECT_EQ(
        handlers->requestsOf<CancelScheduledConferenceRequest>("CancelScheduledConferenceHandler")
            .at(0)
            ->meetId,
        "meet-2");
    auto search =
        handlers->requestsOf<SearchPstnPhoneNumberRequest>("SearchPstnPhoneNumberHandler").at(0);
    // Both bytes arrive unchanged, in the same order.
    EXPECT_EQ(search->nodeId, std::string("\x05\x06", 2));
    EXPECT_EQ(search->level, 3);
    auto meetNow = handlers->requestsOf<CreateMeetNowRequest>("CreateMeetNowHandler").at(0);
    // Ids and mail addresses are separate lists of the same type, so distinct values show that
    // they were not swapped.
    EXPECT_EQ(meetNow->guestIds, Names{"G2"});
    EXPECT_EQ(meetNow->guestMails, Names{"g@example.org"});
    EXPECT_EQ(meetNow->message, "hello");
    auto scheduled = handlers->requestsOf<CreateScheduledRequest>("CreateScheduledHandler").at(0);
    EXPECT_EQ(scheduled->contacts, Names{"G3"});
    EXPECT_EQ(scheduled->emails, Names{"h@example.org"});
    EXPECT_EQ(scheduled->title, "Weekly");
    EXPECT_EQ(scheduled->description, "Agenda");
    EXPECT_EQ(scheduled->duration, 3600000);
    EXPECT_EQ(scheduled->recurrenceRule, "FREQ=WEEKLY");
    // This value is beyond the 32-bit range, whose unsigned top is 4294967295, so it also shows
    // that the start time is not cut short on the way.
    EXPECT_EQ(scheduled->startTime, 1700000000000);
}

}  // namespace
