// The response root knows exactly the payloads of the response family, each under its
// number, envelope, payload class and accessor, and a registry decodes with them only
// what it holds.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "responses/Response.pb.h"
#include "tests/protocol/support/WireCase.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using wirecase::bytes;
using wirecase::hex;

struct Row {
    const char* accessor;
    const OMExtensionDescriptor& (*descriptor)();
    std::int32_t number;
    const char* envelope;
    const char* payload;
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.accessor;
}

// The accessor is named once: compiling the table proves that the root offers it.
#define ROW(accessor, number, envelope, payload)                                                 \
    Row {                                                                                        \
#accessor,                                                                               \
            []() -> const OMExtensionDescriptor& { return OMResponseRoot::accessor(); }, number, \
                                                                                      #envelope, \
                                                                                      #payload   \
    }

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        ROW(ackResponse, 20000, OMResponse, OMAckResponse),
        ROW(errorResponse, 20001, OMResponse, OMErrorResponse),
        ROW(checkMailAvailabilityResponse, 20011, OMResponse, OMCheckMailAvailabilityResponse),
        ROW(referralProgramLoadedResponse, 20012, OMResponse, OMReferralProgramLoadedResponse),
        ROW(activitiesLoadedResponse, 21000, OMResponse, OMActivitiesLoadedResponse),
        ROW(badgeCounterGetResponse, 21001, OMResponse, OMBadgeCounterGetResponse),
        ROW(contactSubscriptionAcceptedResponse, 22000, OMResponse,
            OMContactSubscriptionAcceptedResponse),
        ROW(contactsLoadedResponse, 22003, OMResponse, OMContactsLoadedResponse),
        ROW(ombrelInvitationSentResponse, 22005, OMResponse, OMOmbrelInvitationSentResponse),
        ROW(contactSubscribedResponse, 22006, OMResponse, OMContactSubscribedResponse),
        ROW(socialNetworkInvitationsLoadedResponse, 22009, OMResponse,
            OMSocialNetworkInvitationsLoadedResponse),
        ROW(linkedAccountGetResponse, 22010, OMResponse, OMLinkedAccountGetResponse),
        ROW(socialNetworkLinkGetResponse, 22012, OMResponse, OMSocialNetworkLinkGetResponse),
        ROW(socialNetworkAccessTokenGetResponse, 22014, OMResponse,
            OMSocialNetworkAccessTokenGetResponse),
        ROW(contactsSyncResultResponse, 22015, OMResponse, OMContactsSyncResultResponse),
        ROW(invitationsSentResponse, 22016, OMResponse, OMInvitationsSentResponse),
        ROW(conferenceCreatedResponse, 23000, OMResponse, OMConferenceCreatedResponse),
        ROW(conferenceJoinedResponse, 23001, OMResponse, OMConferenceJoinedResponse),
        ROW(userInvitedResponse, 23005, OMResponse, OMUserInvitedResponse),
        ROW(demoConferenceCreatedResponse, 23006, OMResponse, OMDemoConferenceCreatedResponse),
        ROW(demoConferenceJoinedResponse, 23007, OMResponse, OMDemoConferenceJoinedResponse),
        ROW(conferenceRejoinedResponse, 23008, OMResponse, OMConferenceRejoinedResponse),
        ROW(guestAccessConferenceCreatedResponse, 23014, OMResponse,
            OMGuestAccessConferenceCreatedResponse),
        ROW(offersCreatedV2Response, 23042, OMResponse, OMOffersCreatedV2Response),
        ROW(answerCreatedV2Response, 23043, OMResponse, OMAnswerCreatedV2Response),
        ROW(contactEventsLoadedResponse, 24000, OMResponse, OMContactEventsLoadedResponse),
        ROW(eventsLoadedResponse, 24002, OMResponse, OMEventsLoadedResponse),
        ROW(favoritesLoadedResponse, 24004, OMResponse, OMFavoritesLoadedResponse),
        ROW(meetingsLoadedResponse, 24005, OMResponse, OMMeetingsLoadedResponse),
        ROW(meetingDetailsLoadedResponse, 24006, OMResponse, OMMeetingDetailsLoadedResponse),
        ROW(meetingCreatedResponse, 24007, OMResponse, OMMeetingCreatedResponse),
        ROW(meetingGetResponse, 24008, OMResponse, OMMeetingGetResponse),
        ROW(groupsLoadedResponse, 25000, OMResponse, OMGroupsLoadedResponse),
        ROW(groupAddedResponse, 25001, OMResponse, OMGroupAddedResponse),
        ROW(loggedInResponse, 26000, OMResponse, OMLoggedInResponse),
        ROW(versionCheckedResponse, 26001, OMResponse, OMVersionCheckedResponse),
        ROW(profileLoadedResponse, 27000, OMResponse, OMProfileLoadedResponse),
        ROW(avatarLoadedResponse, 27001, OMResponse, OMAvatarLoadedResponse),
        ROW(ownProfileLoadedResponse, 27002, OMResponse, OMOwnProfileLoadedResponse),
        ROW(avatarUpdatedResponse, 27003, OMResponse, OMAvatarUpdatedResponse),
        ROW(phoneAddedResponse, 27009, OMResponse, OMPhoneAddedResponse),
        ROW(contactByLoginFoundResponse, 28000, OMResponse, OMContactByLoginFoundResponse),
        ROW(contactsFoundResponse, 28001, OMResponse, OMContactsFoundResponse),
        ROW(pstnPhoneNumberFoundResponse, 28002, OMResponse, OMPstnPhoneNumberFoundResponse),
        ROW(internalServerErrorResponse, 50010, OMErrorResponse, OMInternalServerError),
        ROW(transientErrorResponse, 50011, OMErrorResponse, OMTransientError),
        ROW(badProtocolVersionErrorResponse, 50012, OMErrorResponse, OMBadProtocolVersionError),
        ROW(maxConferenceUserReachedErrorResponse, 50013, OMErrorResponse,
            OMMaxConferenceUserReachedError),
        ROW(crossInvitationErrorResponse, 50014, OMErrorResponse, OMCrossInvitationError),
        ROW(notAuthorizedErrorResponse, 50015, OMErrorResponse, OMNotAuthorizedError),
        ROW(notFoundErrorResponse, 50016, OMErrorResponse, OMNotFoundError),
        ROW(accountNotActivatedErrorResponse, 50017, OMErrorResponse, OMAccountNotActivatedError),
        ROW(alreadyLoggedErrorResponse, 50018, OMErrorResponse, OMAlreadyLoggedError),
        ROW(loginFailedError, 50019, OMErrorResponse, OMLoginFailedError),
        ROW(parsingErrorResponse, 50020, OMErrorResponse, OMParsingError),
        ROW(invalidEmailErrorResponse, 50021, OMErrorResponse, OMInvalidEmailError),
    };
    return table;
}

#undef ROW

int rowsOn(const char* envelope) {
    int count = 0;
    for (const Row& row : rows()) {
        count += std::string(row.envelope) == envelope ? 1 : 0;
    }
    return count;
}

class ResponseRegistryRowTest : public testing::TestWithParam<Row> {};

TEST_P(ResponseRegistryRowTest, DescriptorCarriesTheRowAndEveryRegistryFindsIt) {
    const Row& row = GetParam();
    const OMExtensionDescriptor& descriptor = row.descriptor();

    EXPECT_EQ(descriptor.number(), row.number);
    EXPECT_EQ(descriptor.extendedType()->name(), row.envelope);
    EXPECT_EQ(descriptor.payloadType()->name(), row.payload);
    EXPECT_EQ(&descriptor.defaultValue(),
              google::protobuf::MessageFactory::generated_factory()->GetPrototype(
                  descriptor.payloadType()))
        << "an absent payload must read as its class's default instance";

    OMExtensionRegistry registered;
    OMResponseRoot::registerAllExtensions(registered);
    EXPECT_EQ(registered.extensionFor(descriptor.extendedType(), row.number), &descriptor);
    EXPECT_EQ(
        OMResponseRoot::extensionRegistry().extensionFor(descriptor.extendedType(), row.number),
        &descriptor);
}

INSTANTIATE_TEST_SUITE_P(Rows, ResponseRegistryRowTest, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.accessor);
                         });

TEST(ResponseRegistryTest, RegistersTheTableAndNothingElse) {
    EXPECT_EQ(rowsOn("OMResponse"), 44);
    EXPECT_EQ(rowsOn("OMErrorResponse"), 12);

    OMExtensionRegistry registry;
    OMResponseRoot::registerAllExtensions(registry);
    EXPECT_EQ(registry.size(), rows().size());

    // Keyed by envelope and number: registering again changes nothing.
    OMResponseRoot::registerAllExtensions(registry);
    EXPECT_EQ(registry.size(), rows().size());
}

TEST(ResponseRegistryTest, PayloadOfAnUnregisteredNumberStaysUnknownAndIsWrittenBack) {
    // Message id 3, then field 29999 (length-delimited) holding 08 01.
    const std::string wire = bytes("08 03 FA D2 0E 02 08 01");
    auto response = OMResponse::parseFromData(wire, connectionRegistry());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->messageId(), 3);
    EXPECT_EQ(response->getFirstExtension(), nullptr);
    ASSERT_EQ(response->unknown_fields().field_count(), 1);
    EXPECT_EQ(response->unknown_fields().field(0).number(), 29999);
    EXPECT_EQ(hex(response->encode()), hex(wire));
}

TEST(ResponseRegistryTest, PayloadThatTheClientNeverAsksForStillDecodes) {
    auto response = OMResponse::parseFromData(
        bytes("08 02 82 9E 0B 02 0A 00"),  // a rejoin answer holding one empty participant
        connectionRegistry());
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->hasExtension(OMResponseRoot::conferenceRejoinedResponse()));
    EXPECT_EQ(response->getExtension(OMResponseRoot::conferenceRejoinedResponse())
                  .participantsList()
                  .size(),
              1);
}

TEST(ResponseRegistryTest, ErrorIsFoundOnlyWithTheResponseRootsDescriptors) {
    const std::string wire = bytes("9A B6 18 02 08 04");

    auto withoutErrors =
        OMErrorResponse::parseFromData(wire, OMClientErrorRoot::extensionRegistry());
    ASSERT_TRUE(withoutErrors);
    EXPECT_FALSE(withoutErrors->hasExtension(OMResponseRoot::loginFailedError()));
    EXPECT_EQ(withoutErrors->getFirstExtension(), nullptr);
    EXPECT_EQ(hex(withoutErrors->encode()), hex(wire));

    auto withErrors = OMErrorResponse::parseFromData(wire, OMResponseRoot::extensionRegistry());
    ASSERT_TRUE(withErrors);
    EXPECT_TRUE(withErrors->hasExtension(OMResponseRoot::loginFailedError()));
}

}  // namespace
