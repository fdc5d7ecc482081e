// The pushes on the wire, byte for byte: what a built push encodes to, and what known
// bytes decode to with the connection's registry.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "envelope/ClientEvent.pb.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
#include "tests/protocol/envelope/WireGolden.h"
#include "tests/protocol/support/ConnectionRegistry.h"
#include "tests/protocol/support/FrameGolden.h"

#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using wiregolden::countingBytes;
using wiregolden::golden;
using wiregolden::GoldenCase;
using wiregolden::hexFromBytes;
using wiregolden::rewritten;

// Pushes are built, encoded and compared with hand-written hex, and the same hex is decoded and
// inspected. Small builder functions and lambdas make the messages, pushCases() gathers them with
// their expected bytes and optional checks into one list, and a single parameterised test runs
// each entry with the connection's registry. Three kinds of entry appear: those that work in both
// directions, those that are only decoded, and those whose bytes come back in another order
// because unknown fields are written last. The cases for a bare payload key are generated from a
// separate key table.
const std::string kConference = countingBytes(0x00);
// Both ids are 16 bytes long, which is why the expected strings put the length byte 10 in front of
// them. They are made from different starting values, so that an exchange of user and conference
// would show in the bytes.
const std::string kUser = countingBytes(0x10);
// The hex forms are derived from the ids, so input and expectation cannot drift apart. They must
// stay below the ids they read: namespace-scope objects in one source file are initialised in
// order of definition.
const std::string kConferenceHex = hexFromBytes(kConference);
const std::string kUserHex = hexFromBytes(kUser);

// The payload has no fields set, so the whole push is its key and a zero length: A2 D4 0E is 30020
// * 8 + 2 = 240162, followed by 00.
std::shared_ptr<const OMPushDown> keepAlive() {
    return OMPushDown::builder()
        .setExtension(OMPushDownRoot::keepAlivePushDown(), OMKeepAlivePushDown::builder().build())
        .build();
}

// Wrapping adds the tag 12, field 2 length-delimited, and the length 04 in front of the four bytes
// of the push. The framed and unframed cases share this builder.
std::shared_ptr<const OMClientMessageDown> keepAliveMessage() {
    return OMClientMessageDown::builder().setPushDown(keepAlive()).build();
}

// An empty payload can only be told from a missing one by its presence, so that is tested first
// and fatally. The zero size then shows that nothing was read into it.
void expectKeepAlive(const OMPushDown& push) {
    ASSERT_TRUE(push.hasExtension(OMPushDownRoot::keepAlivePushDown()));
    EXPECT_EQ(push.getExtension(OMPushDownRoot::keepAlivePushDown()).serializedSize(), 0);
}

// The absence checks make sure that the push did not bring a request or a protocol version along.
// The fatal check protects the access to pushDown() after it.
void expectOnlyKeepAlive(const OMClientMessageDown& message) {
    EXPECT_FALSE(message.hasRequest());
    EXPECT_FALSE(message.hasProtocolVersion());
    ASSERT_TRUE(message.hasPushDown());
    expectKeepAlive(message.pushDown());
}

// A push carrying the payload that `payload`, a builder, holds.
template <class Payload, class PayloadBuilder>
std::shared_ptr<const OMPushDown> pushDown(const OMExtension<OMPushDown, Payload>& extension,
                                           PayloadBuilder&& payload) {
    // The builder is forwarded so that a temporary reaches setExtension as a temporary. The
    // parameter type ties the extension to OMPushDown, so an extension of OMPushUp passed here
    // does not compile.
    return OMPushDown::builder()
        .setExtension(extension, std::forward<PayloadBuilder>(payload))
        .build();
}

// A push carrying the payload that `payload`, a builder, holds.
template <class Payload, class PayloadBuilder>
std::shared_ptr<const OMPushUp> pushUp(const OMExtension<OMPushUp, Payload>& extension,
                                       PayloadBuilder&& payload) {
    // This is the same forwarding for the server's envelope. It serves direct extensions of
    // OMPushUp only. Extensions of OMSystemPushUp or OMErrorPushUp need their own envelope built
    // first, as sessionEndedPush() does.
    return OMPushUp::builder()
        .setExtension(extension, std::forward<PayloadBuilder>(payload))
        .build();
}

// Four levels are nested here: client message, push, update and counter. Each length counts what
// lies inside it: 04 for the counter, 06 for the update, 0A for the push and 0C for the message in
// its frame.
std::shared_ptr<const OMClientMessageUp> badgeCounterPush() {
    auto counter = OMBadgeCounter::builder().setBadgeCounterType(4).setNumber(3).build();
    return OMClientMessageUp::builder()
        .setPushUp(pushUp(OMPushUpRoot::badgeCounterUpdatedPushUp(),
                          OMBadgeCounterUpdatedPushUp::builder().addBadgeCounters(counter)))
        .build();
}

// The event extends OMSystemPushUp, which is itself the payload of extension 40000 of OMPushUp, so
// it is built from the inside out. The event takes four bytes, D2 A6 1D 00, for number 60010. The
// system push adds its key 82 C4 13 and length 04, which gives the outer length 08.
std::shared_ptr<const OMClientMessageUp> sessionEndedPush() {
    auto system = OMSystemPushUp::builder()
                      .setExtension(OMPushUpRoot::sessionEndedPushUp(),
                                    OMSessionEndedEvent::builder().build())
                      .build();
    auto push = OMPushUp::builder().setExtension(OMPushUpRoot::systemPushUp(), system).build();
    return OMClientMessageUp::builder().setPushUp(push).build();
}

// The pushes whose key bytes, the varint of number * 8 + 2 that opens the payload
// inside OMPushUp, are written out with them; here each carries an empty payload.
struct Key {
    // The accessor's name, used to label the generated case.
    const char* name;
    // A function is kept instead of a reference, so filling the table does not call the root; the
    // descriptor is fetched when a case asks for it.
    const OMExtensionDescriptor& (*descriptor)();
    // Key bytes in hex, without the length that follows them on the wire.
    const char* bytes;
};

// One argument gives both the label and the accessor call, so the two cannot disagree. The lambda
// captures nothing, which is what allows it to convert to the plain function pointer in Key.
#define KEY(accessor, bytes)                                                                     \
    Key {                                                                                        \
#accessor, []() -> const OMExtensionDescriptor& { return OMPushUpRoot::accessor(); },    \
                                                                                           bytes \
    }

// The bytes are written out and not computed, so that a wrong number in the definitions cannot
// also change the expectation. For 44006, 44006 * 8 + 2 = 352050 = 50 + 62 * 128 + 21 * 16384,
// which gives B2 BE 15, since the first two bytes carry the continuation bit. The next number up
// adds 8 to the first byte: BA BE 15.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        KEY(ownContactGroupChangedPushUp, "EA C4 13"),
        KEY(ownOmbrelInvitationSentPushUp, "92 C5 13"),
        KEY(ownChatMessageSentPushUp, "9A C5 13"),
        KEY(chatMessageReceivedPushUp, "A2 C5 13"),
        KEY(ownSocialNetworkInvitationsSentPushUp, "AA C5 13"),
        KEY(contactsAddedPushUp, "B2 C5 13"),
        KEY(contactsMatchedPushUp, "BA C5 13"),
        KEY(ownExternalInvitationsSentPushUp, "C2 C5 13"),
        KEY(externalContactRegisteredPushUp, "CA C5 13"),
        KEY(contactsSyncInProgressPushUp, "D2 C5 13"),
        KEY(contactsSuggestionPushUp, "DA C5 13"),
        KEY(externalAuthenticationRequiredPushUp, "92 BE 15"),
        KEY(scheduledConferenceActivityAddedPushUp, "9A BE 15"),
        KEY(scheduledConferenceActivityUpdatedPushUp, "A2 BE 15"),
        KEY(scheduledConferenceActivityDeletedPushUp, "AA BE 15"),
        KEY(eventAddedPushUp, "B2 BE 15"),
        KEY(eventDeletedPushUp, "BA BE 15"),
        KEY(eventUpdatedPushUp, "C2 BE 15"),
        KEY(favoritesUpdatedPushUp, "CA BE 15"),
        KEY(meetingAddedOrUpdatedPushUp, "AA BF 15"),
        KEY(meetingEventAddedOrUpdatedPushUp, "B2 BF 15"),
        KEY(meetingReadTimestampUpdatedPushUp, "BA BF 15"),
        KEY(badgeCounterUpdatedPushUp, "C2 BF 15"),
    };
    return table;
}

#undef KEY

// The list is returned by value, fixed entries first and generated ones after them. Cases without
// a check function rely on the byte comparison alone. A check is added where presence, defaults or
// unknown fields matter, as those do not show in the bytes.
std::vector<GoldenCase> pushCases() {
    std::vector<GoldenCase> all = {
        golden<OMPushDown>("keep-alive push", "A2 D4 0E 00", keepAlive, expectKeepAlive),

        golden<OMClientMessageDown>("keep-alive in the client's message", "12 04 A2 D4 0E 00",
                                    keepAliveMessage, expectOnlyKeepAlive),

        wireframe::golden<OMClientMessageDown>("keep-alive frame with its length prefix",
                                               "06 12 04 A2 D4 0E 00", keepAliveMessage,
                                               expectOnlyKeepAlive),

        golden<OMPushDown>(
            "conference joined push", "A2 D9 0E 12 0A 10 " + kConferenceHex,
            [] {
                // The payload length 12 is 18 in decimal: tag 0A, length 10 and the 16 id bytes.
                return pushDown(OMPushDownRoot::conferenceJoinedPushDown(),
                                OMConferenceJoinedPushDown::builder().setConferenceId(kConference));
            }),

        golden<OMPushDown>(
            "conference declined push", "AA D9 0E 12 0A 10 " + kConferenceHex,
            [] {
                return pushDown(
                    OMPushDownRoot::conferenceDeclinedPushDown(),
                    OMConferenceDeclinedPushDown::builder().setConferenceId(kConference));
            }),

        golden<OMPushDown>(
            "conference joined push without a conference id", "A2 D9 0E 00",
            [] {
                // Leaving the id out is legal for the encoder and the decoder: the payload shrinks
                // to length 00 and the field reads as absent.
                return pushDown(OMPushDownRoot::conferenceJoinedPushDown(),
                                OMConferenceJoinedPushDown::builder());
            },
            [](const OMPushDown& p) {
                EXPECT_FALSE(
                    p.getExtension(OMPushDownRoot::conferenceJoinedPushDown()).hasConferenceId());
            }),

        golden<OMPushDown>(
            "error report with two empty texts", "D2 D3 0E 04 0A 00 12 00",
            [] {
                // Fields set to empty text are still written, as 0A 00 and 12 00, which makes the
                // payload four bytes long. Skipping empty values would lose the difference between
                // set and unset.
                return pushDown(OMPushDownRoot::reportErrorPushDown(),
                                OMReportErrorPushDown::builder().setError("").setUserMessage(""));
            },
            [](const OMPushDown& p) {
                const auto& report = p.getExtension(OMPushDownRoot::reportErrorPushDown());
                EXPECT_TRUE(report.hasError());
                EXPECT_TRUE(report.hasUserMessage());
            }),

        golden<OMPushUp>(
            "contact subscription received", "FA C4 13 17 0A 12 0A 10 " + kUserHex + " 10 E8 07",
            [] {
                // The length 17 is 23: the sender takes 2 + 18 bytes and the timestamp three. 1000
                // is 104 + 7 * 128, hence E8 07 after the tag 10.
                return pushUp(OMPushUpRoot::contactSubscriptionReceivedPushUp(),
                              OMContactSubscriptionReceivedPushUp::builder()
                                  .setSender(OMShortProfile::builder().setUserId(kUser).build())
                                  .setUtcTimestamp(1000));
            },
            [](const OMPushUp& p) {
                const auto& received =
                    p.getExtension(OMPushUpRoot::contactSubscriptionReceivedPushUp());
                EXPECT_EQ(received.sender().userId(), kUser);
                EXPECT_FALSE(received.sender().hasNickname());
                EXPECT_EQ(received.utcTimestamp(), 1000);
            }),

        golden<OMPushUp>("contacts sync in progress, 12 of 40", "D2 C5 13 04 08 0C 10 28",
                         [] {
                             return pushUp(OMPushUpRoot::contactsSyncInProgressPushUp(),
                                           OMContactsSyncInProgressPushUp::builder()
                                               .setNbScannedContacts(12)
                                               .setNbTotalContacts(40));
                         }),

        golden<OMPushUp>(
            "own conference joined", "82 83 14 12 0A 10 " + kConferenceHex,
            [] {
                return pushUp(OMPushUpRoot::ownConferenceJoinedPushUp(),
                              OMOwnConferenceJoinedPushUp::builder().setConferenceId(kConference));
            }),

        golden<OMPushUp>(
            "participant status updated",
            "E2 82 14 26 0A 10 " + kConferenceHex + " 12 10 " + kUserHex + " 18 02",
            [] {
                // The length 26 is 38: two ids of 18 bytes each with tag and length, then 18 02,
                // which is field 3 as a varint with the value 2.
                return pushUp(OMPushUpRoot::userStatusUpdatedPushUp(),
                              OMUserStatusUpdatedPushUp::builder()
                                  .setConferenceId(kConference)
                                  .setUserId(kUser)
                                  .setUserStatus(2));
            },
            [](const OMPushUp& p) {
                EXPECT_EQ(p.getExtension(OMPushUpRoot::userStatusUpdatedPushUp()).userStatus(), 2);
            }),

        wiregolden::decoded<OMPushUp>(
            "participant status out of range",
            "E2 82 14 26 0A 10 " + kConferenceHex + " 12 10 " + kUserHex + " 18 05",
            [](const OMPushUp& p) {
                // The value 5 is not one of the status values, so the field is treated as absent
                // and the getter falls back to its default, 1. The number is not dropped: it stays
                // among the payload's unknown fields as field 3. Code that reads userStatus()
                // without hasUserStatus() cannot tell this from a real 1.
                const auto& updated = p.getExtension(OMPushUpRoot::userStatusUpdatedPushUp());
                EXPECT_FALSE(updated.hasUserStatus());
                EXPECT_EQ(updated.userStatus(), 1);
                ASSERT_EQ(updated.unknown_fields().field_count(), 1);
                EXPECT_EQ(updated.unknown_fields().field(0).number(), 3);
                EXPECT_EQ(updated.unknown_fields().field(0).varint(), 5u);
            }),

        rewritten<OMConferenceDestroyedPushUp>(
            "conference destroyed with a status out of range first",
            "10 07 0A 10 " + kConferenceHex, "0A 10 " + kConferenceHex + " 10 07",
            [](const OMConferenceDestroyedPushUp& d) {
                // The status 7 comes first in the input and last in the output. It is kept as an
                // unknown field, and those are written after the known ones. Here the default is
                // 0.
                EXPECT_FALSE(d.hasStatus());
                EXPECT_EQ(d.status(), 0);
                EXPECT_EQ(d.conferenceId(), kConference);
            }),

        wireframe::golden<OMClientMessageUp>(
            "badge counter frame", "0C 12 0A C2 BF 15 06 0A 04 08 04 10 03", badgeCounterPush,
            [](const OMClientMessageUp& m) {
                const auto& update =
                    m.pushUp().getExtension(OMPushUpRoot::badgeCounterUpdatedPushUp());
                // The size is checked fatally because the indexed reads below need an element.
                ASSERT_EQ(update.badgeCountersList().size(), 1);
                EXPECT_EQ(update.badgeCountersAtIndex(0).badgeCounterType(), 4);
                EXPECT_EQ(update.badgeCountersAtIndex(0).number(), 3);
            }),

        golden<OMClientMessageUp>(
            "session ended", "12 08 82 C4 13 04 D2 A6 1D 00", sessionEndedPush,
            [](const OMClientMessageUp& m) {
                // The lookup takes two steps, since the event is an extension of the system push
                // and not of OMPushUp.
                const auto& system = m.pushUp().getExtension(OMPushUpRoot::systemPushUp());
                EXPECT_TRUE(system.hasExtension(OMPushUpRoot::sessionEndedPushUp()));
            }),

        golden<OMErrorPushUp>(
            "transient error pushed", "DA 97 22 00",
            [] {
                // The error envelope is tested by itself, without the OMPushUp around it, so the
                // bytes start at the key of 70011: 70011 * 8 + 2 = 560090, or DA 97 22.
                return OMErrorPushUp::builder()
                    .setExtension(OMPushUpRoot::transientErrorPushUp(),
                                  OMTransientError::builder().build())
                    .build();
            },
            [](const OMErrorPushUp& e) {
                EXPECT_TRUE(e.hasExtension(OMPushUpRoot::transientErrorPushUp()));
            }),

        golden<OMErrorPushUp>(
            "failed log-in pushed", "9A 98 22 02 08 04",
            [] {
                // The payload is 08 04, field 1 with the value 4, which accounts for the length
                // 02.
                return OMErrorPushUp::builder()
                    .setExtension(OMPushUpRoot::loginFailedPushUp(),
                                  OMLoginFailedError::builder().setCause(4))
                    .build();
            },
            [](const OMErrorPushUp& e) {
                EXPECT_EQ(e.getExtension(OMPushUpRoot::loginFailedPushUp()).cause(), 4);
            }),

        rewritten<OMErrorPushUp>("pushed error written before the unknown fields",
                                 "08 01 9A 98 22 02 08 04", "9A 98 22 02 08 04 08 01",
                                 [](const OMErrorPushUp& e) {
                                     // Field 1 is not known to this envelope, so 08 01 moves
                                     // behind the extension although its number is far lower. The
                                     // output is not sorted by number across known and unknown
                                     // fields.
                                     EXPECT_TRUE(e.hasExtension(OMPushUpRoot::loginFailedPushUp()));
                                 }),

        rewritten<OMContactsAddedPushUp>("contacts added from a network out of range",
                                         "08 09 12 00 12 00", "12 00 12 00 08 09",
                                         [](const OMContactsAddedPushUp& p) {
                                             // The network value 9 is out of range and goes to the
                                             // unknown fields, while the two contacts after it are
                                             // still read. Each 12 00 is an empty contact and
                                             // counts as an element.
                                             EXPECT_FALSE(p.hasExternalNetwork());
                                             EXPECT_EQ(p.externalNetwork(), 0);
                                             EXPECT_EQ(p.contactsList().size(), 2);
                                         }),

        rewritten<OMExternalAuthenticationRequiredPushUp>(
            "external authentication on a network out of range",
            "08 09 12 06 0A 01 6B 12 01 76 12 00", "12 06 0A 01 6B 12 01 76 12 00 08 09",
            [](const OMExternalAuthenticationRequiredPushUp& p) {
                // The first parameter is six bytes, 0A 01 6B for the key and 12 01 76 for the
                // value. The second is empty but stays in the list, so the size is 2.
                EXPECT_FALSE(p.hasExternalNetwork());
                ASSERT_EQ(p.paramsList().size(), 2);
                EXPECT_EQ(p.paramsAtIndex(0).key(), "k");
                EXPECT_EQ(p.paramsAtIndex(0).value(), "v");
            }),

        wiregolden::decoded<OMScheduledConferenceActivityDeletedPushUp>(
            "scheduled conference ids under an undefined number", "0A 01 61",
            [](const OMScheduledConferenceActivityDeletedPushUp& p) {
                // The entry 0A 01 61 is field 1 holding one byte. The id list does not use that
                // number, so it stays empty and the entry is kept as unknown.
                EXPECT_TRUE(p.meetDeletedIdsList().empty());
                EXPECT_EQ(p.unknown_fields().field_count(), 1);
            }),

        golden<OMEventDeletedPushUp>(
            "deleted event ids, an empty one first", "0A 00 0A 10 " + kConferenceHex,
            [] {
                // An empty id is still an element and is written as 0A 00. Dropping it would shift
                // the index of the ids after it.
                return OMEventDeletedPushUp::builder()
                    .addEventIds("")
                    .addEventIds(kConference)
                    .build();
            },
            [](const OMEventDeletedPushUp& p) {
                ASSERT_EQ(p.eventIdsList().size(), 2);
                EXPECT_TRUE(p.eventIdsAtIndex(0).empty());
            }),

        rewritten<OMBadgeCounterUpdatedPushUp>(
            "badge counter of a type out of range", "0A 04 08 07 10 02", "0A 04 10 02 08 07",
            [](const OMBadgeCounterUpdatedPushUp& p) {
                // The unknown type stays inside the counter it came from. It moves behind the
                // number there, and the counter's length remains 04.
                ASSERT_EQ(p.badgeCountersList().size(), 1);
                EXPECT_FALSE(p.badgeCountersAtIndex(0).hasBadgeCounterType());
                EXPECT_EQ(p.badgeCountersAtIndex(0).badgeCounterType(), 0);
            }),
    };

    // Each key gives one more case: eventAddedPushUp becomes "empty eventAddedPushUp" with the
    // bytes B2 BE 15 00. The extension's default value serves as the empty payload, so no payload
    // class has to be named.
    for (const Key& key : keys()) {
        // The lambdas run long after this loop has ended, so they capture a copy of the function
        // pointer and do not depend on the loop variable.
        const auto get = key.descriptor;
        all.push_back(golden<OMPushUp>(
            std::string("empty ") + key.name, std::string(key.bytes) + " 00",
            [get] { return OMPushUp::builder().setExtension(get(), get().defaultValue()).build(); },
            [get](const OMPushUp& p) { EXPECT_TRUE(p.hasExtension(get())); }));
    }
    return all;
}

// The fixture is stateless; everything a case needs is in its GoldenCase.
class PushWireTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(PushWireTest, EncodesAndDecodesTheKnownBytes) {
    // Decoding needs the connection's registry. With an empty one the push payloads would land in
    // the unknown fields, and the hasExtension checks would fail although the bytes matched.
    wiregolden::expectGolden(GetParam(), connectionRegistry());
}

// The case descriptions contain spaces and commas, which GoogleTest does not accept in test names,
// so caseName provides the suffix.
INSTANTIATE_TEST_SUITE_P(Examples, PushWireTest, testing::ValuesIn(pushCases()),
                         wiregolden::caseName);

}  // namespace
