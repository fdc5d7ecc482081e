// The response root knows exactly the payloads of the response family, each under its
// number, envelope, payload class and accessor, and a registry decodes with them only
// what it holds.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "responses/Response.pb.h"
#include "tests/protocol/envelope/WireGolden.h"
#include "tests/protocol/support/ConnectionRegistry.h"
#include "tests/protocol/support/RegistryRow.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using wiregolden::bytesFromHex;
using wiregolden::hexFromBytes;

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid for the tests that use it. Its rows are in ascending order of number, with no number
// used twice.
const std::vector<RegistryRow>& rows() {
    // A row gives the root, the accessor, the field number, the envelope and the payload class.
    // The rows from 50010 on extend OMErrorResponse, which is itself the payload 20001 of
    // OMResponse, so a specific error lies two levels deep. Accessors must be spelled as the root
    // declares them: loginFailedError lacks the ending that its neighbours have.
    static const std::vector<RegistryRow> table = {
        REGISTRY_ROW(OMResponseRoot, ackResponse, 20000, OMResponse, OMAckResponse),
        REGISTRY_ROW(OMResponseRoot, errorResponse, 20001, OMResponse, OMErrorResponse),
        REGISTRY_ROW(OMResponseRoot, checkMailAvailabilityResponse, 20011, OMResponse,
                     OMCheckMailAvailabilityResponse),
        REGISTRY_ROW(OMResponseRoot, referralProgramLoadedResponse, 20012, OMResponse,
                     OMReferralProgramLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, activitiesLoadedResponse, 21000, OMResponse,
                     OMActivitiesLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, badgeCounterGetResponse, 21001, OMResponse,
                     OMBadgeCounterGetResponse),
        REGISTRY_ROW(OMResponseRoot, contactSubscriptionAcceptedResponse, 22000, OMResponse,
                     OMContactSubscriptionAcceptedResponse),
        REGISTRY_ROW(OMResponseRoot, contactsLoadedResponse, 22003, OMResponse,
                     OMContactsLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, ombrelInvitationSentResponse, 22005, OMResponse,
                     OMOmbrelInvitationSentResponse),
        REGISTRY_ROW(OMResponseRoot, contactSubscribedResponse, 22006, OMResponse,
                     OMContactSubscribedResponse),
        REGISTRY_ROW(OMResponseRoot, socialNetworkInvitationsLoadedResponse, 22009, OMResponse,
                     OMSocialNetworkInvitationsLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, linkedAccountGetResponse, 22010, OMResponse,
                     OMLinkedAccountGetResponse),
        REGISTRY_ROW(OMResponseRoot, socialNetworkLinkGetResponse, 22012, OMResponse,
                     OMSocialNetworkLinkGetResponse),
        REGISTRY_ROW(OMResponseRoot, socialNetworkAccessTokenGetResponse, 22014, OMResponse,
                     OMSocialNetworkAccessTokenGetResponse),
        REGISTRY_ROW(OMResponseRoot, contactsSyncResultResponse, 22015, OMResponse,
                     OMContactsSyncResultResponse),
        REGISTRY_ROW(OMResponseRoot, invitationsSentResponse, 22016, OMResponse,
                     OMInvitationsSentResponse),
        REGISTRY_ROW(OMResponseRoot, conferenceCreatedResponse, 23000, OMResponse,
                     OMConferenceCreatedResponse),
        REGISTRY_ROW(OMResponseRoot, conferenceJoinedResponse, 23001, OMResponse,
                     OMConferenceJoinedResponse),
        REGISTRY_ROW(OMResponseRoot, userInvitedResponse, 23005, OMResponse, OMUserInvitedResponse),
        REGISTRY_ROW(OMResponseRoot, demoConferenceCreatedResponse, 23006, OMResponse,
                     OMDemoConferenceCreatedResponse),
        REGISTRY_ROW(OMResponseRoot, demoConferenceJoinedResponse, 23007, OMResponse,
                     OMDemoConferenceJoinedResponse),
        REGISTRY_ROW(OMResponseRoot, conferenceRejoinedResponse, 23008, OMResponse,
                     OMConferenceRejoinedResponse),
        REGISTRY_ROW(OMResponseRoot, guestAccessConferenceCreatedResponse, 23014, OMResponse,
                     OMGuestAccessConferenceCreatedResponse),
        REGISTRY_ROW(OMResponseRoot, offersCreatedV2Response, 23042, OMResponse,
                     OMOffersCreatedV2Response),
        REGISTRY_ROW(OMResponseRoot, answerCreatedV2Response, 23043, OMResponse,
                     OMAnswerCreatedV2Response),
        REGISTRY_ROW(OMResponseRoot, contactEventsLoadedResponse, 24000, OMResponse,
                     OMContactEventsLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, eventsLoadedResponse, 24002, OMResponse,
                     OMEventsLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, favoritesLoadedResponse, 24004, OMResponse,
                     OMFavoritesLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, meetingsLoadedResponse, 24005, OMResponse,
                     OMMeetingsLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, meetingDetailsLoadedResponse, 24006, OMResponse,
                     OMMeetingDetailsLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, meetingCreatedResponse, 24007, OMResponse,
                     OMMeetingCreatedResponse),
        REGISTRY_ROW(OMResponseRoot, meetingGetResponse, 24008, OMResponse, OMMeetingGetResponse),
        REGISTRY_ROW(OMResponseRoot, groupsLoadedResponse, 25000, OMResponse,
                     OMGroupsLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, groupAddedResponse, 25001, OMResponse, OMGroupAddedResponse),
        REGISTRY_ROW(OMResponseRoot, loggedInResponse, 26000, OMResponse, OMLoggedInResponse),
        REGISTRY_ROW(OMResponseRoot, versionCheckedResponse, 26001, OMResponse,
                     OMVersionCheckedResponse),
        REGISTRY_ROW(OMResponseRoot, profileLoadedResponse, 27000, OMResponse,
                     OMProfileLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, avatarLoadedResponse, 27001, OMResponse,
                     OMAvatarLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, ownProfileLoadedResponse, 27002, OMResponse,
                     OMOwnProfileLoadedResponse),
        REGISTRY_ROW(OMResponseRoot, avatarUpdatedResponse, 27003, OMResponse,
                     OMAvatarUpdatedResponse),
        REGISTRY_ROW(OMResponseRoot, phoneAddedResponse, 27009, OMResponse, OMPhoneAddedResponse),
        REGISTRY_ROW(OMResponseRoot, contactByLoginFoundResponse, 28000, OMResponse,
                     OMContactByLoginFoundResponse),
        REGISTRY_ROW(OMResponseRoot, contactsFoundResponse, 28001, OMResponse,
                     OMContactsFoundResponse),
        REGISTRY_ROW(OMResponseRoot, pstnPhoneNumberFoundResponse, 28002, OMResponse,
                     OMPstnPhoneNumberFoundResponse),
        REGISTRY_ROW(OMResponseRoot, internalServerErrorResponse, 50010, OMErrorResponse,
                     OMInternalServerError),
        REGISTRY_ROW(OMResponseRoot, transientErrorResponse, 50011, OMErrorResponse,
                     OMTransientError),
        REGISTRY_ROW(OMResponseRoot, badProtocolVersionErrorResponse, 50012, OMErrorResponse,
                     OMBadProtocolVersionError),
        REGISTRY_ROW(OMResponseRoot, maxConferenceUserReachedErrorResponse, 50013, OMErrorResponse,
                     OMMaxConferenceUserReachedError),
        REGISTRY_ROW(OMResponseRoot, crossInvitationErrorResponse, 50014, OMErrorResponse,
                     OMCrossInvitationError),
        REGISTRY_ROW(OMResponseRoot, notAuthorizedErrorResponse, 50015, OMErrorResponse,
                     OMNotAuthorizedError),
        REGISTRY_ROW(OMResponseRoot, notFoundErrorResponse, 50016, OMErrorResponse,
                     OMNotFoundError),
        REGISTRY_ROW(OMResponseRoot, accountNotActivatedErrorResponse, 50017, OMErrorResponse,
                     OMAccountNotActivatedError),
        REGISTRY_ROW(OMResponseRoot, alreadyLoggedErrorResponse, 50018, OMErrorResponse,
                     OMAlreadyLoggedError),
        REGISTRY_ROW(OMResponseRoot, loginFailedError, 50019, OMErrorResponse, OMLoginFailedError),
        REGISTRY_ROW(OMResponseRoot, parsingErrorResponse, 50020, OMErrorResponse, OMParsingError),
        REGISTRY_ROW(OMResponseRoot, invalidEmailErrorResponse, 50021, OMErrorResponse,
                     OMInvalidEmailError),
    };
    return table;
}

#undef REGISTRY_ROW

// Holds no state of its own. It exists to make every row a separate test, so that one wrong number
// fails under its own name and does not hide the rows after it.
class ResponseRegistryRowTest : public testing::TestWithParam<RegistryRow> {};

TEST_P(ResponseRegistryRowTest, DescriptorCarriesTheRowAndEveryRegistryFindsIt) {
    // The checks for a single row are in the shared helper. Since it looks at one row at a time,
    // it cannot notice an extension that has no row; the size comparison in the next test does
    // that.
    expectRegistryRow(GetParam());
}

// The row's name becomes the test's name, so two rows that gave the same name would be rejected by
// the test framework.
INSTANTIATE_TEST_SUITE_P(Rows, ResponseRegistryRowTest, testing::ValuesIn(rows()), rowName);

// Compares the table with the registry from both sides. The fixed counts, 44 and 12, guard the
// table itself: if a payload vanished from both the root and the table, the sizes would still
// agree, but a count would not. Adding a payload means adding a row and raising one of these
// numbers.
TEST(ResponseRegistryTest, RegistersTheTableAndNothingElse) {
    EXPECT_EQ(rowsOn(rows(), "OMResponse"), 44u);
    EXPECT_EQ(rowsOn(rows(), "OMErrorResponse"), 12u);

    // A new, empty registry makes the size equal to what this one call adds. It must reach 56, the
    // 44 responses plus the 12 errors. An extension without a row would make it larger, and a row
    // listed twice would make the table larger.
    OMExtensionRegistry registry;
    OMResponseRoot::registerAllExtensions(registry);
    EXPECT_EQ(registry.size(), rows().size());

    // Keyed by envelope and number: registering again changes nothing.
    OMResponseRoot::registerAllExtensions(registry);
    // Still 56 and not 112.
    EXPECT_EQ(registry.size(), rows().size());
}

TEST(ResponseRegistryTest, PayloadOfAnUnregisteredNumberStaysUnknownAndIsWrittenBack) {
    // Message id 3, then field 29999 (length-delimited) holding 08 01.
    const std::string wire = bytesFromHex("08 03 FA D2 0E 02 08 01");
    // The tag FA D2 0E is 122 + 82 * 128 + 14 * 16384 = 239994, which is field 29999 with wire
    // type 2. No row has that number, and parsing must succeed all the same, so that a payload the
    // client does not know does not cost it the message id.
    auto response = OMResponse::parseFromData(wire, connectionRegistry());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->messageId(), 3);
    // Only payloads decoded through a registered descriptor count as extensions. A caller that
    // gets null here still has a valid response and must handle that case.
    EXPECT_EQ(response->getFirstExtension(), nullptr);
    // Exactly one unknown field also shows that the message id was taken as a known field. The
    // count is asserted because the next line reads element 0.
    ASSERT_EQ(response->unknown_fields().field_count(), 1);
    EXPECT_EQ(response->unknown_fields().field(0).number(), 29999);
    // The unknown payload is written back unchanged after the message id, so decoding and encoding
    // lose nothing. Comparing hex text makes a failure readable.
    EXPECT_EQ(hexFromBytes(response->encode()), hexFromBytes(wire));
}

TEST(ResponseRegistryTest, PayloadThatTheClientNeverAsksForStillDecodes) {
    // 82 9E 0B is 2 + 30 * 128 + 11 * 16384 = 184066, which is field 23008 with wire type 2. The
    // connection's registry has to hold this number, or the payload would end up among the unknown
    // fields.
    auto response = OMResponse::parseFromData(
        bytesFromHex("08 02 82 9E 0B 02 0A 00"),  // a rejoin answer holding one empty participant
        connectionRegistry());
    ASSERT_TRUE(response);
    // Checked with an assertion because the next step reads the extension and is meaningful only
    // if it was decoded.
    ASSERT_TRUE(response->hasExtension(OMResponseRoot::conferenceRejoinedResponse()));
    // The bytes 0A 00 are a list element of length 0. It has no content but still counts, so the
    // size is 1 and not 0.
    EXPECT_EQ(response->getExtension(OMResponseRoot::conferenceRejoinedResponse())
                  .participantsList()
                  .size(),
              1);
}

// Decodes the same bytes twice with different registries. What a registry lacks is not reported as
// a parse failure, so the choice of registry decides whether the caller sees the error at all.
TEST(ResponseRegistryTest, ErrorIsFoundOnlyWithTheResponseRootsDescriptors) {
    // 9A B6 18 is 26 + 54 * 128 + 24 * 16384 = 400154, field 50019 with wire type 2, the row of
    // loginFailedError. Its two payload bytes, 08 04, set field 1 to 4.
    const std::string wire = bytesFromHex("9A B6 18 02 08 04");

    // This root's registry does not hold number 50019, so the envelope is understood but its
    // payload is not.
    auto withoutErrors =
        OMErrorResponse::parseFromData(wire, OMClientErrorRoot::extensionRegistry());
    ASSERT_TRUE(withoutErrors);
    // Asking with the right descriptor afterwards does not help: the lookup happens while parsing,
    // and the payload stays unknown.
    EXPECT_FALSE(withoutErrors->hasExtension(OMResponseRoot::loginFailedError()));
    EXPECT_EQ(withoutErrors->getFirstExtension(), nullptr);
    // The error is still there as raw bytes, so a message passed on after this parse keeps it.
    EXPECT_EQ(hexFromBytes(withoutErrors->encode()), hexFromBytes(wire));

    // Nothing but the registry has changed, which shows that the difference in the result comes
    // from it and not from the bytes.
    auto withErrors = OMErrorResponse::parseFromData(wire, OMResponseRoot::extensionRegistry());
    ASSERT_TRUE(withErrors);
    EXPECT_TRUE(withErrors->hasExtension(OMResponseRoot::loginFailedError()));
}

}  // namespace
