// The push roots know exactly the payloads of the push family, each under its number,
// envelope, payload class and accessor, and a registry decodes with them only what it
// holds.
#include "envelope/ClientCommon.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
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

// A hand-kept table lists each push extension as root, accessor, number, envelope and payload
// class, and the tests hold the generated roots against it. One parameterised suite takes the rows
// singly, while a plain test compares row counts with the size of a registry that one root has
// filled, so a surplus or absent registration shows even when the listed rows pass. The remaining
// tests parse hand-written bytes to show what a push becomes when its number is in no row, or when
// the registry in use lacks it. A new push therefore needs a row here and a new count in the
// counting test.
const std::vector<RegistryRow>& rows() {
    // The table is a function-local static, built on the first call and kept until the process
    // ends. The returned reference thus stays valid, and the suite below and the counting test
    // work from the same rows. The first column names the root class whose accessor is called, the
    // fourth the message being extended. These differ in shape for the last rows: OMPushUpRoot
    // also owns extensions of OMSystemPushUp and OMErrorPushUp, which travel one level deeper,
    // inside payloads 40000 and 40001.
    static const std::vector<RegistryRow> table = {
        REGISTRY_ROW(OMPushDownRoot, reportErrorPushDown, 30010, OMPushDown, OMReportErrorPushDown),
        REGISTRY_ROW(OMPushDownRoot, keepAlivePushDown, 30020, OMPushDown, OMKeepAlivePushDown),
        REGISTRY_ROW(OMPushDownRoot, conferenceJoinedPushDown, 30100, OMPushDown,
                     OMConferenceJoinedPushDown),
        REGISTRY_ROW(OMPushDownRoot, conferenceDeclinedPushDown, 30101, OMPushDown,
                     OMConferenceDeclinedPushDown),
        REGISTRY_ROW(OMPushUpRoot, systemPushUp, 40000, OMPushUp, OMSystemPushUp),
        REGISTRY_ROW(OMPushUpRoot, errorPushUp, 40001, OMPushUp, OMErrorPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownContactSubscriptionDeclinedPushUp, 40010, OMPushUp,
                     OMOwnContactSubscriptionDeclinedPushUp),
        REGISTRY_ROW(OMPushUpRoot, contactSubscriptionAcceptedPushUp, 40011, OMPushUp,
                     OMContactSubscriptionAcceptedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownContactSubscriptionAcceptedPushUp, 40012, OMPushUp,
                     OMOwnContactSubscriptionAcceptedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownContactGroupChangedPushUp, 40013, OMPushUp,
                     OMOwnContactGroupChangedPushUp),
        REGISTRY_ROW(OMPushUpRoot, userRegisteredPushUp, 40014, OMPushUp, OMUserRegisteredPushUp),
        REGISTRY_ROW(OMPushUpRoot, contactSubscriptionReceivedPushUp, 40015, OMPushUp,
                     OMContactSubscriptionReceivedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownContactSubscribedPushUp, 40016, OMPushUp,
                     OMOwnContactSubscribedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownContactRemovedPushUp, 40017, OMPushUp,
                     OMOwnContactRemovedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownOmbrelInvitationSentPushUp, 40018, OMPushUp,
                     OMOwnOmbrelInvitationSentPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownChatMessageSentPushUp, 40019, OMPushUp,
                     OMOwnChatMessageSentPushUp),
        REGISTRY_ROW(OMPushUpRoot, chatMessageReceivedPushUp, 40020, OMPushUp,
                     OMChatMessageReceivedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownSocialNetworkInvitationsSentPushUp, 40021, OMPushUp,
                     OMOwnSocialNetworkInvitationsSentPushUp),
        REGISTRY_ROW(OMPushUpRoot, contactsAddedPushUp, 40022, OMPushUp, OMContactsAddedPushUp),
        REGISTRY_ROW(OMPushUpRoot, contactsMatchedPushUp, 40023, OMPushUp, OMContactsMatchedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownExternalInvitationsSentPushUp, 40024, OMPushUp,
                     OMOwnExternalInvitationsSentPushUp),
        REGISTRY_ROW(OMPushUpRoot, externalContactRegisteredPushUp, 40025, OMPushUp,
                     OMExternalContactRegisteredPushUp),
        REGISTRY_ROW(OMPushUpRoot, contactsSyncInProgressPushUp, 40026, OMPushUp,
                     OMContactsSyncInProgressPushUp),
        REGISTRY_ROW(OMPushUpRoot, contactsSuggestionPushUp, 40027, OMPushUp,
                     OMContactsSuggestionPushUp),
        REGISTRY_ROW(OMPushUpRoot, invitationReceivedPushUp, 41000, OMPushUp,
                     OMInvitationReceivedPushUp),
        REGISTRY_ROW(OMPushUpRoot, userInvitedPushUp, 41001, OMPushUp, OMUserInvitedPushUp),
        REGISTRY_ROW(OMPushUpRoot, userSwitchedPushUp, 41002, OMPushUp, OMUserSwitchedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownUserSwitchedPushUp, 41003, OMPushUp, OMOwnUserSwitchedPushUp),
        REGISTRY_ROW(OMPushUpRoot, userStatusUpdatedPushUp, 41004, OMPushUp,
                     OMUserStatusUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, conferenceDestroyedPushUp, 41005, OMPushUp,
                     OMConferenceDestroyedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownConferenceCreatedPushUp, 41006, OMPushUp,
                     OMOwnConferenceCreatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownUserInvitedPushUp, 41007, OMPushUp, OMOwnUserInvitedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownConferenceJoinedPushUp, 41008, OMPushUp,
                     OMOwnConferenceJoinedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownConferenceDeclinedPushUp, 41009, OMPushUp,
                     OMOwnConferenceDeclinedPushUp),
        REGISTRY_ROW(OMPushUpRoot, whisperInvitationReceivedPushUp, 41010, OMPushUp,
                     OMWhisperInvitationReceivedPushUp),
        REGISTRY_ROW(OMPushUpRoot, whisperAcceptedPushUp, 41011, OMPushUp, OMWhisperAcceptedPushUp),
        REGISTRY_ROW(OMPushUpRoot, whisperDeclinedPushUp, 41012, OMPushUp, OMWhisperDeclinedPushUp),
        REGISTRY_ROW(OMPushUpRoot, whisperLeftPushUp, 41013, OMPushUp, OMWhisperLeftPushUp),
        REGISTRY_ROW(OMPushUpRoot, demoConferenceAnswerCreatedPushUp, 41020, OMPushUp,
                     OMDemoConferenceAnswerCreatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, demoUserStatusUpdatedPushUp, 41021, OMPushUp,
                     OMDemoUserStatusUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, conferenceOfferCreatedPushUp, 41040, OMPushUp,
                     OMConferenceOfferCreatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, conferenceAnswerCreatedPushUp, 41041, OMPushUp,
                     OMConferenceAnswerCreatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, conferenceOfferRequestedPushUp, 41042, OMPushUp,
                     OMConferenceOfferRequestedPushUp),
        REGISTRY_ROW(OMPushUpRoot, conferenceUserQualityChangedPushUp, 41050, OMPushUp,
                     OMConferenceUserQualityChangedPushUp),
        REGISTRY_ROW(OMPushUpRoot, conferenceCodecQualityRequestedPushUp, 41051, OMPushUp,
                     OMConferenceCodecQualityRequestedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownGroupAddedPushUp, 42000, OMPushUp, OMOwnGroupAddedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownGroupModifiedPushUp, 42001, OMPushUp,
                     OMOwnGroupModifiedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownGroupRemovedPushUp, 42002, OMPushUp, OMOwnGroupRemovedPushUp),
        REGISTRY_ROW(OMPushUpRoot, presenceUpdatedPushUp, 43000, OMPushUp, OMPresenceUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, profileUpdatedPushUp, 43001, OMPushUp, OMProfileUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, avatarUpdatedPushUp, 43002, OMPushUp, OMAvatarUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownProfileUpdatedPushUp, 43003, OMPushUp,
                     OMOwnProfileUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownPresenceUpdatedPushUp, 43004, OMPushUp,
                     OMOwnPresenceUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownAvatarUpdatedPushUp, 43005, OMPushUp,
                     OMOwnAvatarUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownEventsClearedPushUp, 44000, OMPushUp,
                     OMOwnEventsClearedPushUp),
        REGISTRY_ROW(OMPushUpRoot, ownActivitiesClearedPushUp, 44001, OMPushUp,
                     OMOwnActivitiesClearedPushUp),
        REGISTRY_ROW(OMPushUpRoot, externalAuthenticationRequiredPushUp, 44002, OMPushUp,
                     OMExternalAuthenticationRequiredPushUp),
        REGISTRY_ROW(OMPushUpRoot, scheduledConferenceActivityAddedPushUp, 44003, OMPushUp,
                     OMScheduledConferenceActivityAddedPushUp),
        REGISTRY_ROW(OMPushUpRoot, scheduledConferenceActivityUpdatedPushUp, 44004, OMPushUp,
                     OMScheduledConferenceActivityUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, scheduledConferenceActivityDeletedPushUp, 44005, OMPushUp,
                     OMScheduledConferenceActivityDeletedPushUp),
        REGISTRY_ROW(OMPushUpRoot, eventAddedPushUp, 44006, OMPushUp, OMEventAddedPushUp),
        REGISTRY_ROW(OMPushUpRoot, eventDeletedPushUp, 44007, OMPushUp, OMEventDeletedPushUp),
        REGISTRY_ROW(OMPushUpRoot, eventUpdatedPushUp, 44008, OMPushUp, OMEventUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, favoritesUpdatedPushUp, 44009, OMPushUp,
                     OMFavoritesUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, meetingAddedOrUpdatedPushUp, 44021, OMPushUp,
                     OMMeetingAddedOrUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, meetingEventAddedOrUpdatedPushUp, 44022, OMPushUp,
                     OMMeetingEventAddedOrUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, meetingReadTimestampUpdatedPushUp, 44023, OMPushUp,
                     OMMeetingReadTimestampUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, badgeCounterUpdatedPushUp, 44024, OMPushUp,
                     OMBadgeCounterUpdatedPushUp),
        REGISTRY_ROW(OMPushUpRoot, sessionEndedPushUp, 60010, OMSystemPushUp, OMSessionEndedEvent),
        REGISTRY_ROW(OMPushUpRoot, internalServerErrorPushUp, 70010, OMErrorPushUp,
                     OMInternalServerError),
        REGISTRY_ROW(OMPushUpRoot, transientErrorPushUp, 70011, OMErrorPushUp, OMTransientError),
        REGISTRY_ROW(OMPushUpRoot, badProtocolVersionErrorPushUp, 70012, OMErrorPushUp,
                     OMBadProtocolVersionError),
        REGISTRY_ROW(OMPushUpRoot, maxConferenceUserReachedErrorPushUp, 70013, OMErrorPushUp,
                     OMMaxConferenceUserReachedError),
        REGISTRY_ROW(OMPushUpRoot, crossInvitationErrorPushUp, 70014, OMErrorPushUp,
                     OMCrossInvitationError),
        REGISTRY_ROW(OMPushUpRoot, notAuthorizedErrorPushUp, 70015, OMErrorPushUp,
                     OMNotAuthorizedError),
        REGISTRY_ROW(OMPushUpRoot, notFoundErrorPushUp, 70016, OMErrorPushUp, OMNotFoundError),
        REGISTRY_ROW(OMPushUpRoot, accountNotActivatedErrorPushUp, 70017, OMErrorPushUp,
                     OMAccountNotActivatedError),
        REGISTRY_ROW(OMPushUpRoot, alreadyLoggedErrorPushUp, 70018, OMErrorPushUp,
                     OMAlreadyLoggedError),
        REGISTRY_ROW(OMPushUpRoot, loginFailedPushUp, 70019, OMErrorPushUp, OMLoginFailedError),
        REGISTRY_ROW(OMPushUpRoot, parsingErrorPushUp, 70020, OMErrorPushUp, OMParsingError),
        REGISTRY_ROW(OMPushUpRoot, invalidEmailErrorPushUp, 70021, OMErrorPushUp,
                     OMInvalidEmailError),
    };
    return table;
}

#undef REGISTRY_ROW

// The fixture holds no state. It exists so that each row runs as a test of its own, and one wrong
// entry neither hides nor stops the checks of the others.
class PushRegistryRowTest : public testing::TestWithParam<RegistryRow> {};

TEST_P(PushRegistryRowTest, DescriptorCarriesTheRowAndEveryRegistryFindsIt) {
    expectRegistryRow(GetParam());
}

// ValuesIn copies the rows into the generator. rowName supplies the suffix of each test name, and
// GoogleTest needs those suffixes to be unique within the suite and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PushRegistryRowTest, testing::ValuesIn(rows()), rowName);

// The row suite can only speak for extensions that have a row, so this test covers the other
// direction by comparing totals.
TEST(PushRegistryTest, EachRootRegistersItsTableAndNothingElse) {
    // The literal counts guard the table itself. Were a row and its registration dropped together,
    // the size comparisons below would still agree, and only these numbers would fail. Adding a
    // push means raising the count of its envelope.
    EXPECT_EQ(rowsOn(rows(), "OMPushDown"), 4u);
    EXPECT_EQ(rowsOn(rows(), "OMPushUp"), 64u);
    EXPECT_EQ(rowsOn(rows(), "OMSystemPushUp"), 1u);
    EXPECT_EQ(rowsOn(rows(), "OMErrorPushUp"), 12u);

    // Each root gets a new, empty registry, so that the size reflects that root's registrations
    // alone.
    OMExtensionRegistry down;
    OMPushDownRoot::registerAllExtensions(down);
    EXPECT_EQ(down.size(), rowsOn(rows(), "OMPushDown"));

    // A second registry is used rather than the first, which would already hold the four client
    // pushes and make the sum wrong.
    OMExtensionRegistry up;
    OMPushUpRoot::registerAllExtensions(up);
    // One call on the server root has to register the extensions of three envelopes, so the
    // expected size is 64 + 1 + 12 = 77. Counting only the OMPushUp rows would leave out the
    // nested event and errors.
    EXPECT_EQ(up.size(), rowsOn(rows(), "OMPushUp") + rowsOn(rows(), "OMSystemPushUp") +
                             rowsOn(rows(), "OMErrorPushUp"));
}

// A number that no row claims must not make parsing fail, and must not be lost when the message is
// encoded again. This lets a reader pass on pushes it has no definition for.
TEST(PushRegistryTest, PushOfAnUnknownNumberParsesAndIsWrittenBack) {
    // The key F2 C5 13 is the varint 114 + 69 * 128 + 19 * 16384 = 320242, which is 40030 * 8 + 2:
    // number 40030, length-delimited. The next byte, 02, is the payload length. The table has no
    // 40030, as its rows go from 40027 to 41000.
    const std::string wire = bytesFromHex("F2 C5 13 02 08 01");  // 40030, holding 08 01
    auto push = OMPushUp::parseFromData(wire, connectionRegistry());
    // The fatal form is needed here, because the lines below dereference the result.
    ASSERT_TRUE(push);
    // The unrecognised payload does not count as an extension, so a caller that dispatches on the
    // first extension has to be ready for null.
    EXPECT_EQ(push->getFirstExtension(), nullptr);
    // Both sides are turned to hex so that a mismatch prints as readable bytes instead of raw
    // binary.
    EXPECT_EQ(hexFromBytes(push->encode()), hexFromBytes(wire));
}

// The same bytes are parsed twice with different registries, which shows that recognition depends
// on the registry passed in and not on the extension merely being defined in the program.
TEST(PushRegistryTest, PushStaysUnknownToARegistryWithoutTheServerPushes) {
    // The key is 40014 * 8 + 2 = 320114, the length is 02, and inside it 12 00 is field 2,
    // length-delimited, with zero bytes.
    const std::string wire = bytesFromHex("F2 C4 13 02 12 00");  // 40014 with an empty login
    OMExtensionRegistry withoutServerPushes;
    // Only the client pushes are added. The registry is therefore not empty, yet nothing in it
    // extends OMPushUp.
    OMPushDownRoot::registerAllExtensions(withoutServerPushes);

    auto push = OMPushUp::parseFromData(wire, withoutServerPushes);
    ASSERT_TRUE(push);
    // An extension the registry did not hold at parse time reads as absent, even though its
    // accessor exists and can be passed to hasExtension.
    EXPECT_FALSE(push->hasExtension(OMPushUpRoot::userRegisteredPushUp()));
    // The count is checked fatally first, since field(0) needs at least one entry. Exactly one is
    // expected: the payload is kept whole under its outer number, and the field 2 inside it is not
    // listed separately.
    ASSERT_EQ(push->unknown_fields().field_count(), 1);
    EXPECT_EQ(push->unknown_fields().field(0).number(), 40014);
    // Nothing is lost by not knowing the push: encoding from the unknown fields gives back the
    // original bytes.
    EXPECT_EQ(hexFromBytes(push->encode()), hexFromBytes(wire));

    // This is the control for the first half. With a registry that does hold 40014, the identical
    // bytes become a typed payload, so the earlier absence came from the registry and not from
    // malformed input.
    auto known = OMPushUp::parseFromData(wire, connectionRegistry());
    ASSERT_TRUE(known);
    ASSERT_TRUE(known->hasExtension(OMPushUpRoot::userRegisteredPushUp()));
    // The login has zero length but was on the wire, so it counts as present. Presence follows the
    // field's appearance and not its content.
    EXPECT_TRUE(known->getExtension(OMPushUpRoot::userRegisteredPushUp()).hasLogin());
}

}  // namespace
