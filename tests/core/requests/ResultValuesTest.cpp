// The result values' behaviours beyond storage: class operations and log texts.
#include "core/requests/AccountResults.h"
#include "core/requests/ConferenceResults.h"
#include "core/requests/ContactResults.h"
#include "core/requests/MeetingAndActivityResults.h"
#include "core/requests/ProfileResults.h"
#include "core/requests/ValueResults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(ValueResults, BooleanResultWithValueDescribesItselfAsOneOrZero) {
    std::shared_ptr<BooleanResult> yes = BooleanResult::booleanResultWithValue(true);
    std::shared_ptr<BooleanResult> no = BooleanResult::booleanResultWithValue(false);
    EXPECT_TRUE(yes->value);
    EXPECT_FALSE(no->value);
    // Comparing two shared pointers compares addresses. The first result is still alive here, so a
    // second one at another address proves that the factory builds an object per call and does not
    // hand out a shared instance.
    EXPECT_NE(yes, BooleanResult::booleanResultWithValue(true)) << "a new result each time";
    EXPECT_EQ(yes->description(), "BOOLEAN result 1");
    EXPECT_EQ(no->description(), "BOOLEAN result 0");
}

TEST(ValueResults, GuidResultShowsTheGuidText) {
    GuidResult result;
    // A result with no guid set still gives a text, with "(null)" in the place of the value.
    EXPECT_EQ(result.description(), "GUID response (null)");
    // The guid is given in lower case and expected in upper case, so the text comes from the
    // parsed value and does not echo the input.
    result.guid = KTGUID::guidRef("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    EXPECT_EQ(result.description(), "GUID response 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
}

TEST(ActivitiesLoadedResult, KeysAreFixedAndTheTextCountsTheLists) {
    EXPECT_EQ(ActivitiesLoadedResult::activeKey(), "active_key");
    EXPECT_EQ(ActivitiesLoadedResult::endedKey(), "ended_key");
    EXPECT_EQ(ActivitiesLoadedResult::scheduledKey(), "scheduled_key");

    ActivitiesLoadedResult result;
    EXPECT_EQ(result.description(), "Count of loaded activities 0");
    // Assigning an empty list still creates the map entry. The count is therefore of keys and not
    // of activities: three entries with nothing in them read as 3.
    result.activities[ActivitiesLoadedResult::activeKey()] = {};
    result.activities[ActivitiesLoadedResult::endedKey()] = {};
    result.activities[ActivitiesLoadedResult::scheduledKey()] = {};
    EXPECT_EQ(result.description(), "Count of loaded activities 3");
}

// Each result with a text of its own, as it stands when it holds nothing; the
// others show their class name alone.
TEST(ResultLogText, EachClassWithATextOfItsOwnAndTheDefault) {
    // The rows are held as base pointers, so description() is reached by virtual dispatch, as it
    // is for code that knows only ResultValue.
    const std::vector<std::pair<std::shared_ptr<ResultValue>, std::string>> cases = {
        {std::make_shared<AvatarLoadedResult>(), "AvatarLoadedResult description TODO"},
        {std::make_shared<ContactEventsLoadedResult>(), "EventsLoadedResult TODO"},
        {std::make_shared<EventsLoadedResult>(), "EventsLoadedResult TODO"},
        {std::make_shared<GroupsLoadedResult>(), "0 Groups loaded :\n"},
        {std::make_shared<ContactsLoadedResult>(),
         "----------------------------- \nContactsLoadedResult =>\n"},
        {std::make_shared<ConferenceResult>(), "Conference result: (null)"},
        {std::make_shared<ContactResult>(), "ContactResult description (null)"},
        {std::make_shared<GroupAddedResult>(), "Group added (null)"},
        {std::make_shared<ProfileLoadedResult>(), "ProfileLoadedResult (null)"},
        {std::make_shared<SearchContactResult>(), "SearchContactResult (null)"},
        {std::make_shared<SearchContactsResult>(), "SearchContactsResult => (null)"},
        {std::make_shared<UserInvitedResult>(), "UserInvitedResult (null)"},
        {std::make_shared<UserProfileLoadedResult>(), "UserProfileLoadedResult (null)"},
        {std::make_shared<BadgesLoadedResult>(), "<BadgesLoadedResult>"},
        {std::make_shared<InvitationsSentResult>(), "<InvitationsSentResult>"},
        {std::make_shared<ContactSyncResult>(), "<ContactSyncResult>"},
        {std::make_shared<MeetingDetailsLoadedResult>(), "<MeetingDetailsLoadedResult>"},
        {std::make_shared<StringResult>(), "<StringResult>"},
    };
    for (const auto& [result, text] : cases) {
        // Two rows expect the same text, so the class name is put in the trace to tell which row
        // failed.
        SCOPED_TRACE(std::string(result->className()));
        EXPECT_EQ(result->description(), text);
        // With nothing stored, unbox() gives an empty optional for each row, whatever its text
        // says.
        EXPECT_FALSE(result->unbox().has_value());
    }
}

TEST(ResultLogText, OwnProfileIsNineLabelledLines) {
    // The adjacent literals join into one string. Each label ends with a space and a newline, the
    // last one included, so a trimmed ending would fail.
    EXPECT_EQ(OwnProfileLoadedResult().description(),
              "Nick: (null) \nLast: (null) \nFirst: (null) \nLogin: (null) \nStatus: (null) \n"
              "Country: (null) \nCity: (null) \nCompany: (null) \nJobTitle: (null) \n");
}

TEST(ResultLogText, ALogInShowsNeitherTheSessionTokenNorTheUser) {
    LoggedInResult result;
    // The fields are filled first, because their absence from the text means something only when
    // there is a value to show.
    result.sessionID = KTGUID::guidRef("5EC2E7A0-7E4B-4C1D-9A6F-00C0FFEE0001");
    result.userID = KTGUID::guidRef("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    result.network = 8;
    std::string text = result.description();
    EXPECT_EQ(text, "<LoggedInResult>");
    // The first group of the session id is enough to search for. This check holds on its own, even
    // if the expected text above is changed one day.
    EXPECT_EQ(text.find("5EC2E7A0"), std::string::npos);
}

TEST(ResultLogText, EveryResultIsAResponseBase) {
    std::shared_ptr<ResponseBase> result = BooleanResult::booleanResultWithValue(true);
    auto asBoolean = std::dynamic_pointer_cast<BooleanResult>(result);
    // The check is fatal because the pointer is dereferenced next.
    ASSERT_NE(asBoolean, nullptr);
    EXPECT_EQ(asBoolean->exceptionType, 0);
    // A cast to a sibling class gives null, which is how code holding only a ResponseBase can tell
    // the results apart.
    EXPECT_EQ(std::dynamic_pointer_cast<GuidResult>(result), nullptr);
}

}  // namespace
