// The pushes on the wire, byte for byte: what a built push encodes to, and what known
// bytes decode to with the connection's registry.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "envelope/ClientEvent.pb.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
#include "tests/protocol/support/WireCase.h"

#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wirecase::bytes;
using wirecase::decodedAs;
using wirecase::framedAs;
using wirecase::guid;
using wirecase::WireCase;

std::shared_ptr<const OMPushDown> keepAlive() {
    return OMPushDown::builder()
        .setExtension(OMPushDownRoot::keepAlivePushDown(), OMKeepAlivePushDown::builder().build())
        .build();
}

std::shared_ptr<const OMClientMessageDown> keepAliveMessage() {
    return OMClientMessageDown::builder().setPushDown(keepAlive()).build();
}

void expectKeepAlive(const OMPushDown& push) {
    ASSERT_TRUE(push.hasExtension(OMPushDownRoot::keepAlivePushDown()));
    EXPECT_EQ(push.getExtension(OMPushDownRoot::keepAlivePushDown()).serializedSize(), 0);
}

std::shared_ptr<const OMClientMessageUp> badgeCounterPush() {
    auto counter = OMBadgeCounter::builder().setBadgeCounterType(4).setNumber(3).build();
    auto push = OMPushUp::builder()
                    .setExtension(OMPushUpRoot::badgeCounterUpdatedPushUp(),
                                  OMBadgeCounterUpdatedPushUp::builder().addBadgeCounters(counter))
                    .build();
    return OMClientMessageUp::builder().setPushUp(push).build();
}

const std::string kStatusPushBytes =
    "E2 82 14 26 0A 10 " + guid(0x00) + " 12 10 " + guid(0x10) + " 18 02";

// The pushes whose key bytes, the varint of number * 8 + 2 that opens the payload
// inside OMPushUp, are written out with them; here each carries an empty payload.
struct Key {
    const char* name;
    const OMExtensionDescriptor& (*descriptor)();
    const char* bytes;
};

#define KEY(accessor, bytes)                                                                     \
    Key {                                                                                        \
#accessor, []() -> const OMExtensionDescriptor& { return OMPushUpRoot::accessor(); },    \
                                                                                           bytes \
    }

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

std::vector<WireCase> cases() {
    std::vector<WireCase> all = {
        {"keep-alive push", "A2 D4 0E 00", "", [] { return keepAlive()->encode(); },
         decodedAs<OMPushDown>(expectKeepAlive)},

        {"keep-alive in the client's message", "12 04 A2 D4 0E 00", "",
         [] { return keepAliveMessage()->encode(); },
         decodedAs<OMClientMessageDown>([](const OMClientMessageDown& m) {
             EXPECT_FALSE(m.hasRequest());
             EXPECT_FALSE(m.hasProtocolVersion());
             ASSERT_TRUE(m.hasPushDown());
             expectKeepAlive(m.pushDown());
         })},

        {"keep-alive frame with its length prefix", "06 12 04 A2 D4 0E 00", "",
         [] { return keepAliveMessage()->encodeDelimited(); },
         framedAs<OMClientMessageDown>(
             [](const OMClientMessageDown& m) { expectKeepAlive(m.pushDown()); })},

        {"conference joined push", "A2 D9 0E 12 0A 10 " + guid(0x00), "",
         [] {
             return OMPushDown::builder()
                 .setExtension(
                     OMPushDownRoot::conferenceJoinedPushDown(),
                     OMConferenceJoinedPushDown::builder().setConferenceId(bytes(guid(0x00))))
                 .build()
                 ->encode();
         },
         decodedAs<OMPushDown>([](const OMPushDown& p) {
             EXPECT_EQ(p.getExtension(OMPushDownRoot::conferenceJoinedPushDown()).conferenceId(),
                       bytes(guid(0x00)));
         })},

        {"conference declined push", "AA D9 0E 12 0A 10 " + guid(0x00), "",
         [] {
             return OMPushDown::builder()
                 .setExtension(
                     OMPushDownRoot::conferenceDeclinedPushDown(),
                     OMConferenceDeclinedPushDown::builder().setConferenceId(bytes(guid(0x00))))
                 .build()
                 ->encode();
         },
         decodedAs<OMPushDown>([](const OMPushDown& p) {
             EXPECT_EQ(p.getExtension(OMPushDownRoot::conferenceDeclinedPushDown()).conferenceId(),
                       bytes(guid(0x00)));
         })},

        {"conference joined push without a conference id", "A2 D9 0E 00", "",
         [] {
             return OMPushDown::builder()
                 .setExtension(OMPushDownRoot::conferenceJoinedPushDown(),
                               OMConferenceJoinedPushDown::builder().build())
                 .build()
                 ->encode();
         },
         decodedAs<OMPushDown>([](const OMPushDown& p) {
             EXPECT_FALSE(
                 p.getExtension(OMPushDownRoot::conferenceJoinedPushDown()).hasConferenceId());
         })},

        {"error report with two empty texts", "D2 D3 0E 04 0A 00 12 00", "",
         [] {
             return OMPushDown::builder()
                 .setExtension(OMPushDownRoot::reportErrorPushDown(),
                               OMReportErrorPushDown::builder().setError("").setUserMessage(""))
                 .build()
                 ->encode();
         },
         decodedAs<OMPushDown>([](const OMPushDown& p) {
             const auto& report = p.getExtension(OMPushDownRoot::reportErrorPushDown());
             EXPECT_TRUE(report.hasError());
             EXPECT_TRUE(report.hasUserMessage());
         })},

        {"contact subscription received", "FA C4 13 17 0A 12 0A 10 " + guid(0x10) + " 10 E8 07", "",
         [] {
             return OMPushUp::builder()
                 .setExtension(
                     OMPushUpRoot::contactSubscriptionReceivedPushUp(),
                     OMContactSubscriptionReceivedPushUp::builder()
                         .setSender(OMShortProfile::builder().setUserId(bytes(guid(0x10))).build())
                         .setUtcTimestamp(1000))
                 .build()
                 ->encode();
         },
         decodedAs<OMPushUp>([](const OMPushUp& p) {
             const auto& received =
                 p.getExtension(OMPushUpRoot::contactSubscriptionReceivedPushUp());
             EXPECT_EQ(received.sender().userId(), bytes(guid(0x10)));
             EXPECT_FALSE(received.sender().hasNickname());
             EXPECT_EQ(received.utcTimestamp(), 1000);
         })},

        {"contacts sync in progress, 12 of 40", "D2 C5 13 04 08 0C 10 28", "",
         [] {
             return OMPushUp::builder()
                 .setExtension(OMPushUpRoot::contactsSyncInProgressPushUp(),
                               OMContactsSyncInProgressPushUp::builder()
                                   .setNbScannedContacts(12)
                                   .setNbTotalContacts(40))
                 .build()
                 ->encode();
         },
         decodedAs<OMPushUp>([](const OMPushUp& p) {
             const auto& progress = p.getExtension(OMPushUpRoot::contactsSyncInProgressPushUp());
             EXPECT_EQ(progress.nbScannedContacts(), 12);
             EXPECT_EQ(progress.nbTotalContacts(), 40);
         })},

        {"own conference joined", "82 83 14 12 0A 10 " + guid(0x00), "",
         [] {
             return OMPushUp::builder()
                 .setExtension(
                     OMPushUpRoot::ownConferenceJoinedPushUp(),
                     OMOwnConferenceJoinedPushUp::builder().setConferenceId(bytes(guid(0x00))))
                 .build()
                 ->encode();
         },
         decodedAs<OMPushUp>([](const OMPushUp& p) {
             EXPECT_EQ(p.getExtension(OMPushUpRoot::ownConferenceJoinedPushUp()).conferenceId(),
                       bytes(guid(0x00)));
         })},

        {"participant status updated", kStatusPushBytes, "",
         [] {
             return OMPushUp::builder()
                 .setExtension(OMPushUpRoot::userStatusUpdatedPushUp(),
                               OMUserStatusUpdatedPushUp::builder()
                                   .setConferenceId(bytes(guid(0x00)))
                                   .setUserId(bytes(guid(0x10)))
                                   .setUserStatus(2))
                 .build()
                 ->encode();
         },
         decodedAs<OMPushUp>([](const OMPushUp& p) {
             const auto& updated = p.getExtension(OMPushUpRoot::userStatusUpdatedPushUp());
             EXPECT_EQ(updated.conferenceId(), bytes(guid(0x00)));
             EXPECT_EQ(updated.userId(), bytes(guid(0x10)));
             EXPECT_EQ(updated.userStatus(), 2);
         })},

        {"participant status out of range",
         "E2 82 14 26 0A 10 " + guid(0x00) + " 12 10 " + guid(0x10) + " 18 05",
         "",
         {},
         decodedAs<OMPushUp>([](const OMPushUp& p) {
             const auto& updated = p.getExtension(OMPushUpRoot::userStatusUpdatedPushUp());
             EXPECT_FALSE(updated.hasUserStatus());
             EXPECT_EQ(updated.userStatus(), 1);
             ASSERT_EQ(updated.unknown_fields().field_count(), 1);
             EXPECT_EQ(updated.unknown_fields().field(0).number(), 3);
             EXPECT_EQ(updated.unknown_fields().field(0).varint(), 5u);
         })},

        {"conference destroyed with a status out of range first",
         "10 07 0A 10 " + guid(0x00),
         "0A 10 " + guid(0x00) + " 10 07",
         {},
         decodedAs<OMConferenceDestroyedPushUp>([](const OMConferenceDestroyedPushUp& d) {
             EXPECT_FALSE(d.hasStatus());
             EXPECT_EQ(d.status(), 0);
             EXPECT_EQ(d.conferenceId(), bytes(guid(0x00)));
         })},

        {"badge counter frame", "0C 12 0A C2 BF 15 06 0A 04 08 04 10 03", "",
         [] { return badgeCounterPush()->encodeDelimited(); },
         framedAs<OMClientMessageUp>([](const OMClientMessageUp& m) {
             const auto& update =
                 m.pushUp().getExtension(OMPushUpRoot::badgeCounterUpdatedPushUp());
             ASSERT_EQ(update.badgeCountersList().size(), 1);
             EXPECT_EQ(update.badgeCountersAtIndex(0).badgeCounterType(), 4);
             EXPECT_EQ(update.badgeCountersAtIndex(0).number(), 3);
         })},

        {"session ended", "12 08 82 C4 13 04 D2 A6 1D 00", "",
         [] {
             auto system = OMSystemPushUp::builder()
                               .setExtension(OMPushUpRoot::sessionEndedPushUp(),
                                             OMSessionEndedEvent::builder().build())
                               .build();
             auto push =
                 OMPushUp::builder().setExtension(OMPushUpRoot::systemPushUp(), system).build();
             return OMClientMessageUp::builder().setPushUp(push).build()->encode();
         },
         decodedAs<OMClientMessageUp>([](const OMClientMessageUp& m) {
             const auto& system = m.pushUp().getExtension(OMPushUpRoot::systemPushUp());
             EXPECT_TRUE(system.hasExtension(OMPushUpRoot::sessionEndedPushUp()));
         })},

        {"transient error pushed", "DA 97 22 00", "",
         [] {
             return OMErrorPushUp::builder()
                 .setExtension(OMPushUpRoot::transientErrorPushUp(),
                               OMTransientError::builder().build())
                 .build()
                 ->encode();
         },
         decodedAs<OMErrorPushUp>([](const OMErrorPushUp& e) {
             EXPECT_TRUE(e.hasExtension(OMPushUpRoot::transientErrorPushUp()));
         })},

        {"failed log-in pushed", "9A 98 22 02 08 04", "",
         [] {
             return OMErrorPushUp::builder()
                 .setExtension(OMPushUpRoot::loginFailedPushUp(),
                               OMLoginFailedError::builder().setCause(4))
                 .build()
                 ->encode();
         },
         decodedAs<OMErrorPushUp>([](const OMErrorPushUp& e) {
             EXPECT_EQ(e.getExtension(OMPushUpRoot::loginFailedPushUp()).cause(), 4);
         })},
    };

    for (const Key& key : keys()) {
        all.push_back({std::string("empty ") + key.name, std::string(key.bytes) + " 00", "",
                       [get = key.descriptor] {
                           const OMExtensionDescriptor& descriptor = get();
                           return OMPushUp::builder()
                               .setExtension(descriptor, descriptor.defaultValue())
                               .build()
                               ->encode();
                       },
                       [get = key.descriptor](std::string_view data) {
                           return decodedAs<OMPushUp>([get](const OMPushUp& p) {
                               EXPECT_TRUE(p.hasExtension(get()));
                           })(data);
                       }});
    }
    return all;
}

class PushWireTest : public testing::TestWithParam<WireCase> {};

TEST_P(PushWireTest, EncodesAndDecodesTheKnownBytes) {
    wirecase::expectWire(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Examples, PushWireTest, testing::ValuesIn(cases()), wirecase::caseName);

}  // namespace
