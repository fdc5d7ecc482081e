// The push roots know exactly the payloads of the push family, each under its number,
// envelope, payload class and accessor, and a registry decodes with them only what it
// holds.
#include "envelope/ClientCommon.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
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
#define ROW(root, accessor, number, envelope, payload)                                        \
    Row {                                                                                     \
#accessor, []() -> const OMExtensionDescriptor& { return root::accessor(); }, number, \
                                                                                   #envelope, \
                                                                                   #payload   \
    }

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        ROW(OMPushDownRoot, reportErrorPushDown, 30010, OMPushDown, OMReportErrorPushDown),
        ROW(OMPushDownRoot, keepAlivePushDown, 30020, OMPushDown, OMKeepAlivePushDown),
        ROW(OMPushDownRoot, conferenceJoinedPushDown, 30100, OMPushDown,
            OMConferenceJoinedPushDown),
        ROW(OMPushDownRoot, conferenceDeclinedPushDown, 30101, OMPushDown,
            OMConferenceDeclinedPushDown),
        ROW(OMPushUpRoot, systemPushUp, 40000, OMPushUp, OMSystemPushUp),
        ROW(OMPushUpRoot, errorPushUp, 40001, OMPushUp, OMErrorPushUp),
        ROW(OMPushUpRoot, ownContactSubscriptionDeclinedPushUp, 40010, OMPushUp,
            OMOwnContactSubscriptionDeclinedPushUp),
        ROW(OMPushUpRoot, contactSubscriptionAcceptedPushUp, 40011, OMPushUp,
            OMContactSubscriptionAcceptedPushUp),
        ROW(OMPushUpRoot, ownContactSubscriptionAcceptedPushUp, 40012, OMPushUp,
            OMOwnContactSubscriptionAcceptedPushUp),
        ROW(OMPushUpRoot, ownContactGroupChangedPushUp, 40013, OMPushUp,
            OMOwnContactGroupChangedPushUp),
        ROW(OMPushUpRoot, userRegisteredPushUp, 40014, OMPushUp, OMUserRegisteredPushUp),
        ROW(OMPushUpRoot, contactSubscriptionReceivedPushUp, 40015, OMPushUp,
            OMContactSubscriptionReceivedPushUp),
        ROW(OMPushUpRoot, ownContactSubscribedPushUp, 40016, OMPushUp,
            OMOwnContactSubscribedPushUp),
        ROW(OMPushUpRoot, ownContactRemovedPushUp, 40017, OMPushUp, OMOwnContactRemovedPushUp),
        ROW(OMPushUpRoot, ownOmbrelInvitationSentPushUp, 40018, OMPushUp,
            OMOwnOmbrelInvitationSentPushUp),
        ROW(OMPushUpRoot, ownChatMessageSentPushUp, 40019, OMPushUp, OMOwnChatMessageSentPushUp),
        ROW(OMPushUpRoot, chatMessageReceivedPushUp, 40020, OMPushUp, OMChatMessageReceivedPushUp),
        ROW(OMPushUpRoot, ownSocialNetworkInvitationsSentPushUp, 40021, OMPushUp,
            OMOwnSocialNetworkInvitationsSentPushUp),
        ROW(OMPushUpRoot, contactsAddedPushUp, 40022, OMPushUp, OMContactsAddedPushUp),
        ROW(OMPushUpRoot, contactsMatchedPushUp, 40023, OMPushUp, OMContactsMatchedPushUp),
        ROW(OMPushUpRoot, ownExternalInvitationsSentPushUp, 40024, OMPushUp,
            OMOwnExternalInvitationsSentPushUp),
        ROW(OMPushUpRoot, externalContactRegisteredPushUp, 40025, OMPushUp,
            OMExternalContactRegisteredPushUp),
        ROW(OMPushUpRoot, contactsSyncInProgressPushUp, 40026, OMPushUp,
            OMContactsSyncInProgressPushUp),
        ROW(OMPushUpRoot, contactsSuggestionPushUp, 40027, OMPushUp, OMContactsSuggestionPushUp),
        ROW(OMPushUpRoot, invitationReceivedPushUp, 41000, OMPushUp, OMInvitationReceivedPushUp),
        ROW(OMPushUpRoot, userInvitedPushUp, 41001, OMPushUp, OMUserInvitedPushUp),
        ROW(OMPushUpRoot, userSwitchedPushUp, 41002, OMPushUp, OMUserSwitchedPushUp),
        ROW(OMPushUpRoot, ownUserSwitchedPushUp, 41003, OMPushUp, OMOwnUserSwitchedPushUp),
        ROW(OMPushUpRoot, userStatusUpdatedPushUp, 41004, OMPushUp, OMUserStatusUpdatedPushUp),
        ROW(OMPushUpRoot, conferenceDestroyedPushUp, 41005, OMPushUp, OMConferenceDestroyedPushUp),
        ROW(OMPushUpRoot, ownConferenceCreatedPushUp, 41006, OMPushUp,
            OMOwnConferenceCreatedPushUp),
        ROW(OMPushUpRoot, ownUserInvitedPushUp, 41007, OMPushUp, OMOwnUserInvitedPushUp),
        ROW(OMPushUpRoot, ownConferenceJoinedPushUp, 41008, OMPushUp, OMOwnConferenceJoinedPushUp),
        ROW(OMPushUpRoot, ownConferenceDeclinedPushUp, 41009, OMPushUp,
            OMOwnConferenceDeclinedPushUp),
        ROW(OMPushUpRoot, whisperInvitationReceivedPushUp, 41010, OMPushUp,
            OMWhisperInvitationReceivedPushUp),
        ROW(OMPushUpRoot, whisperAcceptedPushUp, 41011, OMPushUp, OMWhisperAcceptedPushUp),
        ROW(OMPushUpRoot, whisperDeclinedPushUp, 41012, OMPushUp, OMWhisperDeclinedPushUp),
        ROW(OMPushUpRoot, whisperLeftPushUp, 41013, OMPushUp, OMWhisperLeftPushUp),
        ROW(OMPushUpRoot, demoConferenceAnswerCreatedPushUp, 41020, OMPushUp,
            OMDemoConferenceAnswerCreatedPushUp),
        ROW(OMPushUpRoot, demoUserStatusUpdatedPushUp, 41021, OMPushUp,
            OMDemoUserStatusUpdatedPushUp),
        ROW(OMPushUpRoot, conferenceOfferCreatedPushUp, 41040, OMPushUp,
            OMConferenceOfferCreatedPushUp),
        ROW(OMPushUpRoot, conferenceAnswerCreatedPushUp, 41041, OMPushUp,
            OMConferenceAnswerCreatedPushUp),
        ROW(OMPushUpRoot, conferenceOfferRequestedPushUp, 41042, OMPushUp,
            OMConferenceOfferRequestedPushUp),
        ROW(OMPushUpRoot, conferenceUserQualityChangedPushUp, 41050, OMPushUp,
            OMConferenceUserQualityChangedPushUp),
        ROW(OMPushUpRoot, conferenceCodecQualityRequestedPushUp, 41051, OMPushUp,
            OMConferenceCodecQualityRequestedPushUp),
        ROW(OMPushUpRoot, ownGroupAddedPushUp, 42000, OMPushUp, OMOwnGroupAddedPushUp),
        ROW(OMPushUpRoot, ownGroupModifiedPushUp, 42001, OMPushUp, OMOwnGroupModifiedPushUp),
        ROW(OMPushUpRoot, ownGroupRemovedPushUp, 42002, OMPushUp, OMOwnGroupRemovedPushUp),
        ROW(OMPushUpRoot, presenceUpdatedPushUp, 43000, OMPushUp, OMPresenceUpdatedPushUp),
        ROW(OMPushUpRoot, profileUpdatedPushUp, 43001, OMPushUp, OMProfileUpdatedPushUp),
        ROW(OMPushUpRoot, avatarUpdatedPushUp, 43002, OMPushUp, OMAvatarUpdatedPushUp),
        ROW(OMPushUpRoot, ownProfileUpdatedPushUp, 43003, OMPushUp, OMOwnProfileUpdatedPushUp),
        ROW(OMPushUpRoot, ownPresenceUpdatedPushUp, 43004, OMPushUp, OMOwnPresenceUpdatedPushUp),
        ROW(OMPushUpRoot, ownAvatarUpdatedPushUp, 43005, OMPushUp, OMOwnAvatarUpdatedPushUp),
        ROW(OMPushUpRoot, ownEventsClearedPushUp, 44000, OMPushUp, OMOwnEventsClearedPushUp),
        ROW(OMPushUpRoot, ownActivitiesClearedPushUp, 44001, OMPushUp,
            OMOwnActivitiesClearedPushUp),
        ROW(OMPushUpRoot, externalAuthenticationRequiredPushUp, 44002, OMPushUp,
            OMExternalAuthenticationRequiredPushUp),
        ROW(OMPushUpRoot, scheduledConferenceActivityAddedPushUp, 44003, OMPushUp,
            OMScheduledConferenceActivityAddedPushUp),
        ROW(OMPushUpRoot, scheduledConferenceActivityUpdatedPushUp, 44004, OMPushUp,
            OMScheduledConferenceActivityUpdatedPushUp),
        ROW(OMPushUpRoot, scheduledConferenceActivityDeletedPushUp, 44005, OMPushUp,
            OMScheduledConferenceActivityDeletedPushUp),
        ROW(OMPushUpRoot, eventAddedPushUp, 44006, OMPushUp, OMEventAddedPushUp),
        ROW(OMPushUpRoot, eventDeletedPushUp, 44007, OMPushUp, OMEventDeletedPushUp),
        ROW(OMPushUpRoot, eventUpdatedPushUp, 44008, OMPushUp, OMEventUpdatedPushUp),
        ROW(OMPushUpRoot, favoritesUpdatedPushUp, 44009, OMPushUp, OMFavoritesUpdatedPushUp),
        ROW(OMPushUpRoot, meetingAddedOrUpdatedPushUp, 44021, OMPushUp,
            OMMeetingAddedOrUpdatedPushUp),
        ROW(OMPushUpRoot, meetingEventAddedOrUpdatedPushUp, 44022, OMPushUp,
            OMMeetingEventAddedOrUpdatedPushUp),
        ROW(OMPushUpRoot, meetingReadTimestampUpdatedPushUp, 44023, OMPushUp,
            OMMeetingReadTimestampUpdatedPushUp),
        ROW(OMPushUpRoot, badgeCounterUpdatedPushUp, 44024, OMPushUp, OMBadgeCounterUpdatedPushUp),
        ROW(OMPushUpRoot, sessionEndedPushUp, 60010, OMSystemPushUp, OMSessionEndedEvent),
        ROW(OMPushUpRoot, internalServerErrorPushUp, 70010, OMErrorPushUp, OMInternalServerError),
        ROW(OMPushUpRoot, transientErrorPushUp, 70011, OMErrorPushUp, OMTransientError),
        ROW(OMPushUpRoot, badProtocolVersionErrorPushUp, 70012, OMErrorPushUp,
            OMBadProtocolVersionError),
        ROW(OMPushUpRoot, maxConferenceUserReachedErrorPushUp, 70013, OMErrorPushUp,
            OMMaxConferenceUserReachedError),
        ROW(OMPushUpRoot, crossInvitationErrorPushUp, 70014, OMErrorPushUp, OMCrossInvitationError),
        ROW(OMPushUpRoot, notAuthorizedErrorPushUp, 70015, OMErrorPushUp, OMNotAuthorizedError),
        ROW(OMPushUpRoot, notFoundErrorPushUp, 70016, OMErrorPushUp, OMNotFoundError),
        ROW(OMPushUpRoot, accountNotActivatedErrorPushUp, 70017, OMErrorPushUp,
            OMAccountNotActivatedError),
        ROW(OMPushUpRoot, alreadyLoggedErrorPushUp, 70018, OMErrorPushUp, OMAlreadyLoggedError),
        ROW(OMPushUpRoot, loginFailedPushUp, 70019, OMErrorPushUp, OMLoginFailedError),
        ROW(OMPushUpRoot, parsingErrorPushUp, 70020, OMErrorPushUp, OMParsingError),
        ROW(OMPushUpRoot, invalidEmailErrorPushUp, 70021, OMErrorPushUp, OMInvalidEmailError),
    };
    return table;
}

#undef ROW

std::size_t rowsOn(const char* envelope) {
    std::size_t count = 0;
    for (const Row& row : rows()) {
        count += std::string(row.envelope) == envelope ? 1 : 0;
    }
    return count;
}

class PushRegistryRowTest : public testing::TestWithParam<Row> {};

TEST_P(PushRegistryRowTest, DescriptorCarriesTheRowAndEveryRegistryFindsIt) {
    const Row& row = GetParam();
    const OMExtensionDescriptor& descriptor = row.descriptor();

    EXPECT_EQ(descriptor.number(), row.number);
    EXPECT_EQ(descriptor.extendedType()->name(), row.envelope);
    EXPECT_EQ(descriptor.payloadType()->name(), row.payload);
    EXPECT_EQ(&descriptor.defaultValue(),
              google::protobuf::MessageFactory::generated_factory()->GetPrototype(
                  descriptor.payloadType()))
        << "an absent payload must read as its class's default instance";

    const bool down = std::string(row.envelope) == "OMPushDown";
    OMExtensionRegistry registered;
    if (down) {
        OMPushDownRoot::registerAllExtensions(registered);
    } else {
        OMPushUpRoot::registerAllExtensions(registered);
    }
    EXPECT_EQ(registered.extensionFor(descriptor.extendedType(), row.number), &descriptor);
    const OMExtensionRegistry& composed =
        down ? OMPushDownRoot::extensionRegistry() : OMPushUpRoot::extensionRegistry();
    EXPECT_EQ(composed.extensionFor(descriptor.extendedType(), row.number), &descriptor);
}

INSTANTIATE_TEST_SUITE_P(Rows, PushRegistryRowTest, testing::ValuesIn(rows()),
                         [](const testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.accessor);
                         });

TEST(PushRegistryTest, EachRootRegistersItsTableAndNothingElse) {
    EXPECT_EQ(rowsOn("OMPushDown"), 4u);
    EXPECT_EQ(rowsOn("OMPushUp"), 64u);
    EXPECT_EQ(rowsOn("OMSystemPushUp"), 1u);
    EXPECT_EQ(rowsOn("OMErrorPushUp"), 12u);

    OMExtensionRegistry down;
    OMPushDownRoot::registerAllExtensions(down);
    EXPECT_EQ(down.size(), rowsOn("OMPushDown"));

    OMExtensionRegistry up;
    OMPushUpRoot::registerAllExtensions(up);
    EXPECT_EQ(up.size(), rowsOn("OMPushUp") + rowsOn("OMSystemPushUp") + rowsOn("OMErrorPushUp"));
}

TEST(PushRegistryTest, PushOfAnUnknownNumberParsesAndIsWrittenBack) {
    const std::string wire = bytes("F2 C5 13 02 08 01");  // 40030, holding 08 01
    auto push = OMPushUp::parseFromData(wire, connectionRegistry());
    ASSERT_TRUE(push);
    EXPECT_EQ(push->getFirstExtension(), nullptr);
    EXPECT_EQ(hex(push->encode()), hex(wire));
}

TEST(PushRegistryTest, PushStaysUnknownToARegistryWithoutTheServerPushes) {
    const std::string wire = bytes("F2 C4 13 02 12 00");  // 40014 with an empty login
    OMExtensionRegistry withoutServerPushes;
    OMPushDownRoot::registerAllExtensions(withoutServerPushes);

    auto push = OMPushUp::parseFromData(wire, withoutServerPushes);
    ASSERT_TRUE(push);
    EXPECT_FALSE(push->hasExtension(OMPushUpRoot::userRegisteredPushUp()));
    ASSERT_EQ(push->unknown_fields().field_count(), 1);
    EXPECT_EQ(push->unknown_fields().field(0).number(), 40014);
    EXPECT_EQ(hex(push->encode()), hex(wire));

    auto known = OMPushUp::parseFromData(wire, connectionRegistry());
    ASSERT_TRUE(known);
    ASSERT_TRUE(known->hasExtension(OMPushUpRoot::userRegisteredPushUp()));
    EXPECT_TRUE(known->getExtension(OMPushUpRoot::userRegisteredPushUp()).hasLogin());
}

}  // namespace
