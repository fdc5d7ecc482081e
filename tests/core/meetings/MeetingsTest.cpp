// Meetings through the meeting service, with two client cores against the
// stand-in: the list, new meetings, details, chat, the read mark, the meeting
// pushes, and the scheduling and cancelling of conferences.
#include "core/connection/requests/RequestBuilder.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/Meeting.h"
#include "core/repositories/MeetingRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/services/MeetingService.h"
#include "responses/Response.pb.h"
#include "tests/core/contacts/TwoClientsFixture.h"

#include <chrono>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Drives the meeting service of two clients, alice and bob, and checks both what the server
// received and what each client's repository holds. Most tests begin with meetingOfAliceAndBob,
// which loads bob's list, lets alice create the meeting and waits until the push has filed it at
// bob's. From then on one side acts, runUntil waits for the answer or the push, and the server's
// journal shows the request as sent. Delegate counts are taken before an action and compared
// afterwards, because each delegate keeps counting through the whole test.
class MeetingsTest : public TwoClientsFixture {
  protected:
    struct Desk {
        std::shared_ptr<MeetingService> service;
        std::shared_ptr<MeetingRepository> repository;
        // Each desk has a recording delegate of its own, so its count is separate from that of
        // alice.delegate, which the scheduling tests use.
        std::shared_ptr<RecordingRequestDelegate> delegate =
            std::make_shared<RecordingRequestDelegate>();
    };

    void SetUp() override {
        TwoClientsFixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // asked for here before the clients are used.
        if (HasFatalFailure()) {
            return;
        }
        for (auto [client, desk] : {std::pair{&alice, &aliceMeetings}, {&bob, &bobMeetings}}) {
            desk->service = client->object<MeetingService>();
            desk->repository = client->object<MeetingRepository>();
        }
    }

    void load(Desk& desk) {
        // A true answer needs no wait. After a false one the list is still on its way, and the
        // repository's loaded flag tells when it has come.
        if (!desk.service->loadMeetings(desk.delegate)) {
            ASSERT_TRUE(runUntil([&] { return desk.repository->isLoaded(); }));
        }
    }

    // Alice makes a meeting with bob, whose loaded repository takes it from the push.
    std::shared_ptr<Meeting> meetingOfAliceAndBob() {
        // Bob's list is loaded before the meeting exists, so the meeting can only reach his
        // repository by the push.
        load(bobMeetings);
        const std::size_t told = aliceMeetings.delegate->count();
        aliceMeetings.service->createMeetingWithContactIds({kBobId}, {}, aliceMeetings.delegate);
        // Waiting for exactly one more answer keeps the result read below from being that of an
        // earlier call.
        if (!runUntil([&] { return aliceMeetings.delegate->count() == told + 1; })) {
            return nullptr;
        }
        // A failed creation, or an answer without a meeting, gives null, so callers assert on the
        // result first. The wait for size 1 expects bob's repository to hold no other meeting.
        auto created = aliceMeetings.delegate->last().resultAs<MeetingResult>();
        if (!created || !created->meeting ||
            !runUntil([&] { return bobMeetings.repository->getAllObjects().size() == 1; })) {
            return nullptr;
        }
        return created->meeting;
    }

    // The two clients keep separate objects for one meeting, so bob's copy has to be looked up by
    // id.
    std::shared_ptr<Meeting> atBob(const Meeting& meeting) {
        return bobMeetings.repository->meetingWithId(meeting.meetingId()->string());
    }

    Desk aliceMeetings;
    Desk bobMeetings;
};

TEST_F(MeetingsTest, TheListLoadsFortyTwoAndTheMeetingPushesKeepBobCurrent) {
    auto meeting = meetingOfAliceAndBob();
    ASSERT_TRUE(meeting);
    // The journal covers both clients, so the loop below checks the list requests of alice and of
    // bob alike.
    auto loads = server().journal().entriesOfKind(OMRequestRoot::kLoadMeetingsRequestFieldNumber);
    // Bob's load, and alice's, which the creation's look-up starts.
    ASSERT_FALSE(loads.empty());
    for (const auto& load : loads) {
        const auto& asked = load.request.GetExtension(OMRequestRoot::load_meetings_request);
        EXPECT_EQ(asked.nb_meetings(), 42);
        EXPECT_EQ(asked.last_timestamp(), 0);
        // Only the presence of the last meeting id is checked, not its value.
        EXPECT_TRUE(asked.has_last_meeting_id());
    }

    // The creator's own cache holds the new meeting; bob's the pushed one.
    EXPECT_EQ(aliceMeetings.repository->meetingWithId(meeting->meetingId()->string()), meeting);
    // This object is held through the rest of the test, so later changes seen through it prove an
    // update in place.
    auto bobs = atBob(*meeting);
    ASSERT_TRUE(bobs);
    EXPECT_EQ(bobs->displayedName().text(), "Alice A, Bob B");
    EXPECT_EQ(bobs->participantsList().size(), 2U);

    // A second push of the meeting updates it and keeps its events.
    aliceMeetings.service->sendMessage("first", *meeting->meetingId(), aliceMeetings.delegate);
    // The event has to be at bob's before the second push goes out, or its survival could not be
    // checked.
    ASSERT_TRUE(runUntil([&] { return bobs->meetingEventsList().size() == 1; }));
    OMPushUp again;
    auto* updated = again.MutableExtension(OMPushUpRoot::meeting_added_or_updated_push_up);
    // The pushed meeting has the same id but no events, so an update that simply replaced the
    // event list would leave it empty.
    OMMeeting* pushed = updated->add_meetings();
    pushed->set_meeting_id(wireId(meeting->meetingId()->string().c_str()));
    pushed->add_participants()->set_nickname("carol");
    pushed->mutable_conference_info()->set_conference_title("Weekly");
    server().pushToUser(wireId(kBobId), again);
    // Two participants become one: the pushed list replaces the old one and is not merged with it.
    // The change also serves as the sign that the push has been handled.
    ASSERT_TRUE(runUntil([&] { return bobs->participantsList().size() == 1; }));
    EXPECT_EQ(bobs->meetingEventsList().size(), 1U);
    ASSERT_TRUE(bobs->conferenceInfo());
    EXPECT_EQ(bobs->conferenceInfo()->summary(), "Weekly");
    // The known id did not add a second entry.
    EXPECT_EQ(bobMeetings.repository->getAllObjects().size(), 1U);
}

TEST_F(MeetingsTest, AChatMessageReachesBobAsAnUnreadEventAndReadingItSendsWholeMilliseconds) {
    auto meeting = meetingOfAliceAndBob();
    ASSERT_TRUE(meeting);
    auto bobs = atBob(*meeting);
    ASSERT_TRUE(bobs);
    aliceMeetings.service->sendMessage("hello", *meeting->meetingId(), aliceMeetings.delegate);
    // The wait is on bob's copy, so the message has gone through the server and come back as a
    // push.
    ASSERT_TRUE(runUntil([&] { return bobs->meetingEventsList().size() == 1; }));
    auto sent = server().journal().entriesOfKind(OMRequestRoot::kSendChatMessageRequestFieldNumber);
    ASSERT_EQ(sent.size(), 1U);
    const auto& chat = sent[0].request.GetExtension(OMRequestRoot::send_chat_message_request);
    // The event id field is set but holds no bytes, which is not the same on the wire as leaving
    // it out.
    EXPECT_TRUE(chat.has_meeting_event_id());
    EXPECT_TRUE(chat.meeting_event_id().empty());

    auto event = bobs->lastEvent();
    // The event has this type at bob's although alice wrote it; the sender is told by the profile
    // id and not by the type.
    EXPECT_EQ(event->eventType(), MeetingEvent::kOwnChatMessage);
    EXPECT_EQ(event->message(), "hello");
    EXPECT_EQ(event->profileId(), guid(kAliceId));
    EXPECT_TRUE(bobs->hasUnreadEvents());

    // Read at the event's time and 0.7 ms more: the fraction is cut, not rounded.
    const auto readAt = event->date() + std::chrono::microseconds(700);
    // The count is taken before the call, so the answer to the read mark is recognised as one more
    // than this.
    const std::size_t told = bobMeetings.delegate->count();
    bobMeetings.service->markMeetingAsRead(*meeting->meetingId(), readAt, bobMeetings.delegate);
    auto reads = server().journal().waitForKind(OMRequestRoot::kReadMeetingRequestFieldNumber, 1);
    ASSERT_TRUE(reads);
    // The cast cuts toward zero. An event at 1000 ms read at 1000.7 ms has to be sent as 1000,
    // where rounding would give 1001.
    const std::int64_t expected =
        std::chrono::duration_cast<std::chrono::milliseconds>(event->date().time_since_epoch())
            .count();
    EXPECT_EQ((*reads)[0].request.GetExtension(OMRequestRoot::read_meeting_request).timestamp(),
              expected);
    ASSERT_TRUE(runUntil([&] { return bobMeetings.delegate->count() == told + 1; }));
    EXPECT_TRUE(bobMeetings.delegate->last().succeeded());

    // A read time from another session keeps its fraction of a second.
    OMPushUp read;
    auto* readPush = read.MutableExtension(OMPushUpRoot::meeting_read_timestamp_updated_push_up);
    readPush->set_meeting_id(wireId(meeting->meetingId()->string().c_str()));
    // The push names a time 5 ms after the event: for an event at 1234 ms the read date has to
    // become 1239 ms, so a conversion to whole seconds would fail below.
    readPush->set_read_timestamp(expected + 5);
    server().pushToUser(wireId(kBobId), read);
    ASSERT_TRUE(runUntil([&] { return bobs->lastReadDate() > event->date(); }));
    EXPECT_EQ(bobs->lastReadDate(), event->date() + 5ms);
    // The read date now lies after the last event, so nothing is left unread.
    EXPECT_FALSE(bobs->hasUnreadEvents());
}

TEST_F(MeetingsTest, CreatingAMeetingWhoseIdIsCachedAnswersTheCachedObject) {
    // Alice's repository is loaded first, so that the push finds a list to add to.
    load(aliceMeetings);
    // Bob makes the meeting first; the push files it in alice's cache.
    bobMeetings.service->createMeetingWithContactIds({kAliceId}, {}, bobMeetings.delegate);
    ASSERT_TRUE(runUntil([&] { return aliceMeetings.repository->getAllObjects().size() == 1; }));
    // The repository hands out objects of a general type, so the meeting is cast back. The pointer
    // is kept to compare identity below.
    auto cached = std::dynamic_pointer_cast<Meeting>(aliceMeetings.repository->getAllObjects()[0]);

    // The server answers alice the meeting the two already have.
    const std::size_t told = aliceMeetings.delegate->count();
    aliceMeetings.service->createMeetingWithContactIds({kBobId}, {}, aliceMeetings.delegate);
    ASSERT_TRUE(runUntil([&] { return aliceMeetings.delegate->count() == told + 1; }));
    auto result = aliceMeetings.delegate->last().resultAs<MeetingResult>();
    ASSERT_TRUE(result);
    // This compares pointers: the answer has to be the cached object itself, not an equal copy, or
    // screens holding the cached one would miss later changes.
    EXPECT_EQ(result->meeting, cached);
    EXPECT_EQ(aliceMeetings.repository->getAllObjects().size(), 1U);
}

TEST_F(MeetingsTest, DetailsUpdateACachedMeetingInPlaceAndAnUncachedOneStaysOut) {
    auto meeting = meetingOfAliceAndBob();
    ASSERT_TRUE(meeting);
    auto bobs = atBob(*meeting);
    // The count is taken once for all three sends, so the wait below looks for three more answers.
    const std::size_t beforeSends = aliceMeetings.delegate->count();
    for (const char* text : {"one", "two", "three"}) {
        aliceMeetings.service->sendMessage(text, *meeting->meetingId(), aliceMeetings.delegate);
    }
    // Both sides are awaited. If one of alice's send answers were still due, it could be counted
    // below as the answer to the details request.
    ASSERT_TRUE(runUntil([&] {
        return bobs->meetingEventsList().size() == 3 &&
               aliceMeetings.delegate->count() == beforeSends + 3;
    }));

    // Cached at alice's: the same object comes back, with the details.
    ASSERT_FALSE(meeting->hasLoadedDetails());
    // All earlier answers are in by now, so one more can only belong to the details request.
    const std::size_t aliceTold = aliceMeetings.delegate->count();
    aliceMeetings.service->loadDetailsForMeetingId(*meeting->meetingId(), aliceMeetings.delegate);
    ASSERT_TRUE(runUntil([&] { return aliceMeetings.delegate->count() == aliceTold + 1; }));
    auto details = aliceMeetings.delegate->last().resultAs<MeetingsLoadedResult>();
    ASSERT_TRUE(details);
    ASSERT_EQ(details->meetings.size(), 1U);
    // Pointer equality shows that the details were written into the cached meeting. It is asserted
    // because the checks that follow read them through the old pointer.
    ASSERT_EQ(details->meetings[0], meeting);
    EXPECT_TRUE(meeting->hasLoadedDetails());
    ASSERT_EQ(meeting->meetingEventsList().size(), 3U);
    ASSERT_TRUE(meeting->lastEvent());
    // The message sent last is also the last event of the list.
    EXPECT_EQ(meeting->lastEvent()->message(), "three");
    auto asked =
        server().journal().entriesOfKind(OMRequestRoot::kLoadMeetingDetailsRequestFieldNumber);
    // The journal is shared by both clients, so this count has to be taken before bob asks for
    // details further down.
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0]
                  .request.GetExtension(OMRequestRoot::load_meeting_details_request)
                  .nb_meeting_events(),
              42);

    // Not cached at bob's: a new object, and the repository stays as it was.
    bobMeetings.repository->deleteObject(bobs);
    // The local pointer keeps the deleted meeting alive, so a new object cannot get its address
    // and the inequality below is meaningful.
    const std::size_t told = bobMeetings.delegate->count();
    // This entry point takes the id as text and answers true when a request has been started; at
    // the end of the test a text that is no id gives false.
    ASSERT_TRUE(
        bobMeetings.service->loadDataWithId(meeting->meetingId()->string(), bobMeetings.delegate));
    ASSERT_TRUE(runUntil([&] { return bobMeetings.delegate->count() == told + 1; }));
    auto loose = bobMeetings.delegate->last().resultAs<MeetingsLoadedResult>();
    ASSERT_TRUE(loose);
    ASSERT_EQ(loose->meetings.size(), 1U);
    EXPECT_NE(loose->meetings[0], bobs);
    EXPECT_EQ(loose->meetings[0]->meetingEventsList().size(), 3U);
    // The loaded meeting is handed to the delegate only; loading details does not put a deleted
    // meeting back.
    EXPECT_TRUE(bobMeetings.repository->getAllObjects().empty());
    EXPECT_FALSE(bobMeetings.service->loadDataWithId("not an id", bobMeetings.delegate));
}

TEST_F(MeetingsTest, SchedulingCreatesTheMeetingFirstAndCancellingWorks) {
    // The request goes straight to the executor, without the meeting service, so its answer
    // arrives at alice.delegate and not at the desk's.
    auto executor = alice.object<RequestExecutor>();
    auto schedule = std::make_shared<CreateScheduledRequest>();
    schedule->contacts = {kBobId};
    schedule->emails = {"carol@example.org"};
    schedule->title = "Planning";
    schedule->description = "The quarter's plans";
    schedule->duration = 3'600'000;
    // The value does not fit into 32 bits, so the equality check further down also shows that it
    // is carried in a wider type.
    schedule->startTime = 1'900'000'000'000;
    schedule->recurrenceRule = "FREQ=WEEKLY";
    const std::size_t told = alice.delegate->count();
    executor->dispatchOneWayAsync(schedule, alice.delegate);
    // Two requests reach the server, one to create the meeting and one to schedule, but the
    // delegate hears a single answer for both.
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() == told + 1; }));
    ASSERT_TRUE(alice.delegate->last().succeeded());

    auto created =
        server().journal().entriesOfKind(OMRequestRoot::kCreateMeetingRequestFieldNumber);
    auto scheduled =
        server().journal().entriesOfKind(OMRequestRoot::kScheduleConferenceRequestFieldNumber);
    ASSERT_EQ(created.size(), 1U);
    ASSERT_EQ(scheduled.size(), 1U);
    const auto& sent =
        scheduled[0].request.GetExtension(OMRequestRoot::schedule_conference_request);
    // Only the contact appears among the guest ids; the e-mail address is not counted there.
    ASSERT_EQ(sent.guest_ids_size(), 1);
    EXPECT_EQ(sent.guest_ids(0), wireId(kBobId));
    EXPECT_EQ(sent.conference_title(), "Planning");
    EXPECT_EQ(sent.conference_description(), "The quarter's plans");
    EXPECT_EQ(sent.duration(), 3'600'000);
    EXPECT_EQ(sent.start_at_timestamp(), 1'900'000'000'000);
    EXPECT_EQ(sent.recurrence_rule(), "FREQ=WEEKLY");
    // The request above set no meet id, so it is filled in on the way to the server.
    EXPECT_TRUE(sent.has_meet_id());
    auto meetings = alice.object<MeetingRepository>()->getAllObjects();
    // The only meeting in alice's repository is the one just created. Its id in the scheduling
    // request shows that the creation's answer was used for the second step.
    ASSERT_EQ(meetings.size(), 1U);
    EXPECT_EQ(sent.meeting_id(),
              KTGUID::dataWithGUID(*std::dynamic_pointer_cast<Meeting>(meetings[0])->meetingId()));

    // The server keeps the meet as a scheduled activity; cancelling it removes it.
    platform::Error error;
    // The session's requests hand back their answer directly, so the server's own list can be read
    // without a delegate.
    auto session = alice.object<SessionStore>()->openSession(&error);
    ASSERT_TRUE(session) << error.description;
    auto activities = session->request(*RequestBuilder::loadActivities(),
                                       OMResponseRoot::activitiesLoadedResponse(), &error);
    ASSERT_TRUE(activities) << error.description;
    ASSERT_EQ(activities->scheduledConferencesList().size(), 1);
    auto cancel = std::make_shared<CancelScheduledConferenceRequest>();
    // The meet id comes from the server's list, so the cancellation names what the server really
    // holds.
    cancel->meetId = activities->scheduledConferencesList()[0].meetId();
    executor->dispatchOneWayAsync(cancel, alice.delegate);
    // The first answer was told + 1, so the cancellation's is told + 2.
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() == told + 2; }));
    EXPECT_TRUE(alice.delegate->last().succeeded());
    // The same question is asked again, so the empty list is the server's state after the
    // cancellation and not a local one.
    auto after = session->request(*RequestBuilder::loadActivities(),
                                  OMResponseRoot::activitiesLoadedResponse(), &error);
    ASSERT_TRUE(after) << error.description;
    EXPECT_TRUE(after->scheduledConferencesList().empty());
}

TEST_F(MeetingsTest, WhenTheMeetingCannotBeCreatedNothingIsScheduled) {
    ombrel::server::RequestAction refuse;
    refuse.kind = ombrel::server::RequestAction::Kind::Error;
    // Touching the mutable extension is enough to make it present; the error needs no fields of
    // its own.
    refuse.error.MutableExtension(OMResponseRoot::not_found_error_response);
    server().script().set(OMRequestRoot::kCreateMeetingRequestFieldNumber, refuse);
    auto executor = alice.object<RequestExecutor>();
    const std::size_t told = alice.delegate->count();
    // The request is left empty, because the scripted refusal answers the creation whatever it
    // contains.
    executor->dispatchOneWayAsync(std::make_shared<CreateScheduledRequest>(), alice.delegate);
    ASSERT_TRUE(runUntil([&] { return alice.delegate->count() == told + 1; }));
    EXPECT_FALSE(alice.delegate->last().succeeded());
    // Exactly one creation was sent: the refusal is not followed by another try.
    EXPECT_EQ(
        server().journal().entriesOfKind(OMRequestRoot::kCreateMeetingRequestFieldNumber).size(),
        1U);
    // The failure has already been reported here, so the second step would have had its chance to
    // run.
    EXPECT_TRUE(server()
                    .journal()
                    .entriesOfKind(OMRequestRoot::kScheduleConferenceRequestFieldNumber)
                    .empty());
}

}  // namespace
}  // namespace ombrel::testing
