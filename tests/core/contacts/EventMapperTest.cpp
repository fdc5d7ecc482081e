// The feed's events from protocol events: every protocol type with parameters
// whose values hold "%@" and "%", which stay as they stand, and missing
// parameters, which leave empty places.
#include "core/model/EventMapper.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

// One row of the table: the number put into the protocol event, then what the feed event must
// hold. The texts are optional because "no text" and "empty text" are different results here: type
// 4 expects no subtitle at all, while types 8 to 10 expect an associated id that is present but
// empty.
struct Case {
    std::int32_t protocolType;
    std::int32_t type;
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::optional<std::string> associatedId;
};

// The parameters every case gets: values that look like formats.
std::shared_ptr<const OMEvent> eventWithTrickyParams(std::int32_t protocolType, const KTGUID& id) {
    auto param = [](const char* key, const char* value) {
        return OMParam::builder().setKey(key).setValue(value).build();
    };
    // All types get the same nine parameters, so a row also shows which of them its type reads:
    // type 11 takes only LastName ("100%") into its title, type 9 only NbSuggestedContacts. A
    // parameter the type does not use must leave no trace.
    return OMEvent::builder()
        .setId(KTGUID::dataWithGUID(id))
        .setType(static_cast<OMEventType>(protocolType))
        .setTimestamp(1500)
        .addParams(param("FirstName", "%@"))
        .addParams(param("LastName", "100%"))
        .addParams(param("NbAttendees", "%@%@"))
        .addParams(param("NbScheduledConference", "%d"))
        .addParams(param("NbSuggestedContacts", "4"))
        .addParams(param("NbMissedConference", "%s"))
        .addParams(param("ConferenceId", "conf-ab"))
        .addParams(param("MeetId", "meet-cd"))
        .addParams(param("ContactId", "user-ef"))
        .build();
}

TEST(EventMapperTest, EveryProtocolTypeFillsItsTextsInOnePass) {
    // Type 5 shows why the places must be filled in one pass. FirstName "%@", LastName "100%" and
    // NbAttendees "%@%@" give "%@ 100% + %@%@ attendees"; filling place after place in the growing
    // text would take the "%@" that came from FirstName for the next free place. The last column
    // comes from ContactId, ConferenceId or MeetId, depending on the type, and is expected in
    // upper case: "user-ef" becomes "USER-EF".
    const Case cases[] = {
        {1, 9, "You have a new invitation", "%@ 100% wants to connect", "USER-EF"},
        {2, 10, "%@ 100%", "Invitation sent", "USER-EF"},
        {3, 12, "Invitation Accepted", "%@ 100% accepted your invitation", "USER-EF"},
        {4, 8, "%@ 100% joined Ombrel", std::nullopt, "USER-EF"},
        {5, 6, "%@ 100% + %@%@ attendees", "Live Call", "CONF-AB"},
        {6, 5, "%@ 100%", "Missed Call from %@ 100%", "CONF-AB"},
        {7, 7, "%@ 100% + %@%@ attendees", "Scheduled Call", "MEET-CD"},
        {8, 13, "Upcoming Calls", "You have %d upcoming calls.", ""},
        {9, 14, "Suggested Contacts", "4 contacts have joined Ombrel", ""},
        {10, 15, "%@ 100%", "%s Missed Calls", ""},
        {11, 11, "100%", "Invitation sent", "USER-EF"},
    };
    for (const Case& c : cases) {
        KTGUID id = KTGUID::random();
        auto event = EventMapper::eventWithProtocolEvent(*eventWithTrickyParams(c.protocolType, id),
                                                         std::make_shared<Event>());
        SCOPED_TRACE(c.protocolType);
        EXPECT_EQ(event->type(), c.type);
        EXPECT_EQ(event->title(), c.title);
        EXPECT_EQ(event->subtitle(), c.subtitle);
        EXPECT_EQ(event->associatedId(), c.associatedId);
        // The id goes in as the bytes of dataWithGUID and must come out as the GUID's text.
        // std::get throws when the identifier holds another alternative, so this line checks its
        // kind as well as its value.
        EXPECT_EQ(std::get<std::string>(event->identifier()), id.string());
        // The timestamp counts milliseconds, so 1500 is one and a half seconds after the epoch.
        EXPECT_EQ(event->date().time_since_epoch(), std::chrono::milliseconds(1500));
    }
}

TEST(EventMapperTest, MissingParametersLeaveEmptyPlacesAndNoAssociatedId) {
    // Only the type is set here: no id, no timestamp and no parameters.
    auto event = EventMapper::eventWithProtocolEvent(
        *OMEvent::builder().setType(OM_EVENT_TYPE_MISSED_CALL).build(), std::make_shared<Event>());
    EXPECT_EQ(event->type(), 5);
    // The title has a first name, a space and a last name; with both names empty the space
    // remains. The subtitle puts the same pair after "Missed Call from ", hence its two spaces at
    // the end.
    EXPECT_EQ(event->title(), " ");
    EXPECT_EQ(event->subtitle(), "Missed Call from  ");
    // A type that takes its associated id from a parameter has none when that parameter is
    // missing. The upcoming calls below use no such parameter and give an empty string instead, so
    // callers have to tell the two apart.
    EXPECT_EQ(event->associatedId(), std::nullopt);

    auto upcoming = EventMapper::eventWithProtocolEvent(
        *OMEvent::builder().setType(OM_EVENT_TYPE_UPCOMING_CALLS).build(),
        std::make_shared<Event>());
    EXPECT_EQ(upcoming->subtitle(), "You have  upcoming calls.");
    EXPECT_EQ(upcoming->associatedId(), "");
}

TEST(EventMapperTest, TypesOutsideTheTablesAndDuplicateKeys) {
    // 0 and 12 lie just outside the protocol types 1 to 11. The -1 they give can be passed on to
    // the text and id lookups, which answer it with no value.
    EXPECT_EQ(EventMapper::typeWithProtocolType(0), -1);
    EXPECT_EQ(EventMapper::typeWithProtocolType(12), -1);
    EXPECT_EQ(EventMapper::titleForEventType(-1, std::nullopt), std::nullopt);
    EXPECT_EQ(EventMapper::subtitleForEventType(16, std::nullopt), std::nullopt);
    EXPECT_EQ(EventMapper::associatedIdForEventType(-1, std::nullopt), std::nullopt);
    EXPECT_EQ(EventMapper::eventWithType(1, std::make_shared<Event>())->title(), "Start a Call");
    EXPECT_EQ(EventMapper::startupItems().front()->type(), 4);

    // With two parameters of one key the later one in the list wins, so the order of the list
    // matters.
    auto first = OMParam::builder().setKey("LastName").setValue("old").build();
    auto later = OMParam::builder().setKey("LastName").setValue("new").build();
    auto params = EventMapper::paramsWithProtocolParams({*first, *later});
    ASSERT_TRUE(params);
    EXPECT_EQ(params->at("LastName"), "new");
    // An empty list gives no map at all rather than an empty one.
    EXPECT_EQ(EventMapper::paramsWithProtocolParams({}), std::nullopt);
}

TEST(EventMapperTest, AnUpdateChangesTextsAndDateButNotTheAssociatedId) {
    KTGUID id = KTGUID::random();
    auto event = EventMapper::eventWithProtocolEvent(*eventWithTrickyParams(4, id),
                                                     std::make_shared<Event>());
    // The update's type differs from the event's on purpose: an event newly made from type 8 would
    // have an empty associated id, so finding "USER-EF" afterwards shows that updateEvent left the
    // old one alone.
    auto update = OMEvent::builder()
                      .setId(KTGUID::dataWithGUID(id))
                      .setType(OM_EVENT_TYPE_UPCOMING_CALLS)
                      .setTimestamp(3000)
                      .build();
    EventMapper::updateEvent(*event, *update);
    EXPECT_EQ(event->type(), 13);
    EXPECT_EQ(event->title(), "Upcoming Calls");
    EXPECT_EQ(event->date().time_since_epoch(), std::chrono::milliseconds(3000));
    EXPECT_EQ(event->associatedId(), "USER-EF");
}

}  // namespace
