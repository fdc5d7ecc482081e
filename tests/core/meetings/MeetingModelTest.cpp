// Meetings and their events built from the protocol: the order of the events,
// pushes into the list, the names for the meetings list, the unread state, the
// two texts of each event type and the order of meetings.
#include "core/model/Meeting.h"
#include "core/model/MeetingEvent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ombrel::testing {
namespace {

// Builds meetings and events from protocol messages, without a server, and checks what the model
// makes of them. protocolEvent makes one event from an id, a time in milliseconds, a type and an
// optional text; meetingOf packs such events into a message and lets Meeting turn it into a model
// object. millisecondsOf then reads the dates back in list order, so a test can compare the order
// of the events with plain numbers. The tests share no state, and ids are random unless a test
// needs to name the same event twice.
OMMeetingEvent protocolEvent(const KTGUID& id, std::int64_t milliseconds, int type = 11,
                             const std::string& text = {}) {
    OMMeetingEvent event;
    event.set_meeting_event_id(KTGUID::dataWithGUID(id));
    event.set_timestamp(milliseconds);
    event.set_meeting_type(static_cast<OMMeetingEventType>(type));
    // With no text the event carries no attribute at all, not a "msg" with an empty value.
    if (!text.empty()) {
        OMParam* param = event.add_attributes();
        param->set_key("msg");
        param->set_value(text);
    }
    return event;
}

std::shared_ptr<Meeting> meetingOf(const std::vector<OMMeetingEvent>& events,
                                   std::int64_t readTimestamp = 0) {
    OMMeeting message;
    // Each call draws a new id, so two meetings from here differ in id even when their events are
    // alike.
    message.set_meeting_id(KTGUID::dataWithGUID(KTGUID::random()));
    for (const auto& event : events) {
        *message.add_meeting_events() = event;
    }
    message.set_read_timestamp(readTimestamp);
    // The factory is handed a fresh Meeting to fill, so nothing from an earlier message can show
    // in the result.
    return Meeting::meetingWithProtocolMeeting(message, std::make_shared<Meeting>());
}

std::vector<std::int64_t> millisecondsOf(const Meeting& meeting) {
    std::vector<std::int64_t> dates;
    // Nothing is sorted here: the numbers come out in the meeting's own order, which is what the
    // callers compare.
    for (const auto& event : meeting.meetingEventsList()) {
        dates.push_back(
            std::chrono::duration_cast<std::chrono::milliseconds>(event->date().time_since_epoch())
                .count());
    }
    return dates;
}

TEST(MeetingModelTest, EventsAreSortedWhenLoadedAndAppendedOrUpdatedWhenPushed) {
    const KTGUID first = KTGUID::random();
    auto single = meetingOf({protocolEvent(first, 1000)});
    // A meeting that arrives with a single event does not count as having its details, while the
    // one below with three does.
    EXPECT_FALSE(single->hasLoadedDetails());

    auto meeting = meetingOf({protocolEvent(KTGUID::random(), 3000), protocolEvent(first, 1000),
                              protocolEvent(KTGUID::random(), 2000)});
    EXPECT_TRUE(meeting->hasLoadedDetails());
    EXPECT_EQ(millisecondsOf(*meeting), (std::vector<std::int64_t>{1000, 2000, 3000}));

    // A later push of an older event goes to the end; one of a known id changes it in place.
    meeting->updateWithProtocolMeetingEvent(protocolEvent(KTGUID::random(), 500));
    // The event first held 1000 and sat at the front. It now holds 1500 and keeps that place, and
    // the pushed 500 stays last, because a push does not sort the list again.
    meeting->updateWithProtocolMeetingEvent(protocolEvent(first, 1500, 11, "edited"));
    EXPECT_EQ(millisecondsOf(*meeting), (std::vector<std::int64_t>{1500, 2000, 3000, 500}));
    EXPECT_EQ(meeting->eventWithId(first.string())->message(), "edited");
}

TEST(MeetingModelTest, TheDisplayedNameBoldsFirstNamesAndNeverEndsWithASeparator) {
    OMMeeting message;
    message.set_meeting_id(KTGUID::dataWithGUID(KTGUID::random()));
    OMShortProfile* ann = message.add_participants();
    ann->set_firstname("Ann");
    ann->set_lastname("Lee");
    ann->set_nickname("annie");
    // This participant has a nickname only, so the name falls back to it; ann has all three names
    // and her nickname is not shown.
    message.add_participants()->set_nickname("bob");
    auto meeting = Meeting::meetingWithProtocolMeeting(message, std::make_shared<Meeting>());

    const AttributedText name = meeting->displayedName();
    EXPECT_EQ(name.text(), "Ann Lee, bob");
    // Only a name made of first and last name gets fonts: bold for the first, regular for the last
    // with its leading space. The separator and the nickname carry neither font nor size.
    const std::vector<TextRun> expected = {{"Ann", "Lato-Bold", 14.0},
                                           {" Lee", "Lato-Regular", 14.0},
                                           {", ", std::nullopt, std::nullopt},
                                           {"bob", std::nullopt, std::nullopt}};
    EXPECT_EQ(name.runs, expected);
}

TEST(MeetingModelTest, ReadDatesAndTextsFollowTheirTables) {
    // An event dated exactly at the read time is read: 4000 against 4000 gives false, 4001 against
    // 4000 gives true.
    EXPECT_FALSE(meetingOf({protocolEvent(KTGUID::random(), 4000)}, 4000)->hasUnreadEvents());
    EXPECT_TRUE(meetingOf({protocolEvent(KTGUID::random(), 4001)}, 4000)->hasUnreadEvents());
    EXPECT_FALSE(meetingOf({})->hasUnreadEvents());

    struct Case {
        int protocolType;
        const char* listText;
        const char* chatText;
    };
    // All rows are given the text "hello", so a row that shows something else proves that its type
    // decides the text. Type 1 also shows that the list text can be filled while the chat text is
    // empty.
    const Case cases[] = {{11, "hello", "hello"},
                          {12, "hello", "hello"},
                          {1, "Join your live call", ""},
                          {4, "You were in a call", "You were in call"},
                          {6, "Call, no answer", "Call, no answer"},
                          {101, "", ""}};
    for (const Case& c : cases) {
        auto event = std::make_shared<MeetingEvent>();
        event->updateWithProtocolEvent(protocolEvent(KTGUID::random(), 1, c.protocolType, "hello"));
        EXPECT_EQ(event->stringForEventType(), c.listText) << c.protocolType;
        EXPECT_EQ(event->message(), c.chatText) << c.protocolType;
    }
    // A protocol type outside the table maps to 0 and does not pass through as 77.
    EXPECT_EQ(MeetingEvent::eventTypeForProtocolEventType(77), 0);
    auto unknown = std::make_shared<MeetingEvent>();
    // The type is set directly, past the protocol mapping, to reach the fallback text of both
    // methods.
    unknown->setEventType(13);
    EXPECT_EQ(unknown->stringForEventType(), "Error");
    EXPECT_EQ(unknown->message(), "Error");
}

TEST(MeetingModelTest, MeetingsOrderTheSameBothWaysAndAnEmptyOneCountsAsDatedZero) {
    auto empty = meetingOf({});
    auto older = meetingOf({protocolEvent(KTGUID::random(), 1000)});
    auto newer = meetingOf({protocolEvent(KTGUID::random(), 2000)});
    EXPECT_LT(empty->compare(*older), 0);
    EXPECT_GT(older->compare(*empty), 0);
    // Two empty meetings have different random ids and still compare equal, so the id does not
    // break ties.
    EXPECT_EQ(empty->compare(*meetingOf({})), 0);
    EXPECT_LT(older->compare(*newer), 0);
    EXPECT_GT(newer->compare(*older), 0);

    // The start order is neither ascending nor descending, so the sort has to move elements to
    // pass.
    std::vector<std::shared_ptr<Meeting>> meetings = {newer, empty, older};
    std::sort(meetings.begin(), meetings.end(),
              [](const auto& left, const auto& right) { return left->compare(*right) < 0; });
    // The vectors hold shared pointers, so this compares the identity of the meetings and not
    // their contents.
    EXPECT_EQ(meetings, (std::vector<std::shared_ptr<Meeting>>{empty, older, newer}));
}

}  // namespace
}  // namespace ombrel::testing
