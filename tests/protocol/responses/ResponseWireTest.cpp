// The response messages on the wire, byte for byte: what a built answer encodes to,
// and what known bytes decode to with the connection's registry.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "responses/Response.pb.h"
#include "tests/protocol/support/WireCase.h"

#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wirecase::bytes;
using wirecase::decodedAs;
using wirecase::guid;
using wirecase::kZeroGuid;
using wirecase::WireCase;

// The only unknown field of `fields` is a varint of `value` under `number`.
void expectOnlyUnknownVarint(const google::protobuf::UnknownFieldSet& fields, int number,
                             std::uint64_t value) {
    ASSERT_EQ(fields.field_count(), 1);
    EXPECT_EQ(fields.field(0).number(), number);
    ASSERT_EQ(fields.field(0).type(), google::protobuf::UnknownField::TYPE_VARINT);
    EXPECT_EQ(fields.field(0).varint(), value);
}

std::vector<WireCase> cases() {
    return {
        {"acknowledgement in its envelope", "08 01 82 E2 09 00", "",
         [] {
             return OMResponse::builder()
                 .setMessageId(1)
                 .setExtension(OMResponseRoot::ackResponse(), OMAckResponse::builder().build())
                 .build()
                 ->encode();
         },
         decodedAs<OMResponse>([](const OMResponse& r) {
             EXPECT_EQ(r.messageId(), 1);
             EXPECT_TRUE(r.hasExtension(OMResponseRoot::ackResponse()));
         })},

        {"contact presence out of range kept after the known fields",
         "28 07 12 01 61",
         "12 01 61 28 07",
         {},
         decodedAs<OMContact>([](const OMContact& c) {
             EXPECT_FALSE(c.hasPresenceStatus());
             EXPECT_EQ(c.presenceStatus(), 0);
             EXPECT_EQ(c.login(), "a");
             expectOnlyUnknownVarint(c.unknown_fields(), 5, 7);
         })},

        {"contacts sync result with network and scanned count", "08 02 10 0A", "",
         [] {
             return OMContactsSyncResultResponse::builder()
                 .setExternalNetwork(2)
                 .setNbScannedContacts(10)
                 .build()
                 ->encode();
         },
         decodedAs<OMContactsSyncResultResponse>([](const OMContactsSyncResultResponse& r) {
             EXPECT_EQ(r.externalNetwork(), 2);
             EXPECT_EQ(r.nbScannedContacts(), 10);
             EXPECT_FALSE(r.hasNbNonOmbrelContacts());
             EXPECT_TRUE(r.nonOmbrelContactsList().empty());
         })},

        {"conference participant", "0A 10 " + kZeroGuid + " 10 01 18 04", "",
         [] {
             return OMConferenceParticipant::builder()
                 .setUserId(std::string(16, '\0'))
                 .setStatus(1)
                 .setDeviceType(4)
                 .build()
                 ->encode();
         },
         decodedAs<OMConferenceParticipant>([](const OMConferenceParticipant& p) {
             EXPECT_TRUE(p.hasUserId());
             EXPECT_TRUE(p.hasStatus());
             EXPECT_TRUE(p.hasDeviceType());
             EXPECT_EQ(p.userId(), std::string(16, '\0'));
             EXPECT_EQ(p.status(), 1);
             EXPECT_EQ(p.deviceType(), 4);
         })},

        {"conference joined with ssrc and quality only", "08 05 20 03", "",
         [] {
             return OMConferenceJoinedResponse::builder()
                 .setSsrc(5)
                 .setQualityIndicator(3)
                 .build()
                 ->encode();
         },
         decodedAs<OMConferenceJoinedResponse>([](const OMConferenceJoinedResponse& r) {
             EXPECT_EQ(r.ssrc(), 5);
             EXPECT_EQ(r.qualityIndicator(), 3);
             EXPECT_FALSE(r.hasAnswer());
             EXPECT_TRUE(r.answer().sessionCandidatesList().empty());
         })},

        {"empty events list in a response with message id 5", "08 05 92 DC 0B 00", "",
         [] {
             return OMResponse::builder()
                 .setMessageId(5)
                 .setExtension(OMResponseRoot::eventsLoadedResponse(),
                               OMEventsLoadedResponse::builder().build())
                 .build()
                 ->encode();
         },
         decodedAs<OMResponse>([](const OMResponse& r) {
             EXPECT_EQ(r.messageId(), 5);
             ASSERT_TRUE(r.hasExtension(OMResponseRoot::eventsLoadedResponse()));
             EXPECT_TRUE(
                 r.getExtension(OMResponseRoot::eventsLoadedResponse()).eventsList().empty());
         })},

        {"meeting get response", "0A 10 " + guid(0x00), "",
         [] {
             return OMMeetingGetResponse::builder()
                 .setMeetingId(bytes(guid(0x00)))
                 .build()
                 ->encode();
         },
         decodedAs<OMMeetingGetResponse>(
             [](const OMMeetingGetResponse& r) { EXPECT_EQ(r.meetingId(), bytes(guid(0x00))); })},

        {"meeting get response in a response with message id 7",
         "08 07 C2 DC 0B 12 0A 10 " + guid(0x00), "",
         [] {
             return OMResponse::builder()
                 .setMessageId(7)
                 .setExtension(OMResponseRoot::meetingGetResponse(),
                               OMMeetingGetResponse::builder().setMeetingId(bytes(guid(0x00))))
                 .build()
                 ->encode();
         },
         decodedAs<OMResponse>([](const OMResponse& r) {
             EXPECT_EQ(r.messageId(), 7);
             EXPECT_EQ(r.getExtension(OMResponseRoot::meetingGetResponse()).meetingId(),
                       bytes(guid(0x00)));
         })},

        {"demonstration conference created", "0A 02 61 62 10 91 4E 1A 10 " + kZeroGuid, "",
         [] {
             return OMDemoConferenceCreatedResponse::builder()
                 .setConferenceManagerHost("ab")
                 .setConferenceManagerPort(10001)
                 .setConferenceId(std::string(16, '\0'))
                 .build()
                 ->encode();
         },
         decodedAs<OMDemoConferenceCreatedResponse>([](const OMDemoConferenceCreatedResponse& r) {
             EXPECT_TRUE(r.hasConferenceManagerHost());
             EXPECT_TRUE(r.hasConferenceManagerPort());
             EXPECT_TRUE(r.hasConferenceId());
             EXPECT_EQ(r.conferenceManagerHost(), "ab");
             EXPECT_EQ(r.conferenceManagerPort(), 10001);
             EXPECT_EQ(r.conferenceId(), std::string(16, '\0'));
         })},

        {"demonstration join with quality out of range",
         "20 06",
         "",
         {},
         decodedAs<OMDemoConferenceJoinedResponse>([](const OMDemoConferenceJoinedResponse& r) {
             EXPECT_FALSE(r.hasQualityIndicator());
             EXPECT_EQ(r.qualityIndicator(), 0);
             expectOnlyUnknownVarint(r.unknown_fields(), 4, 6);
         })},

        {"demonstration join with the highest quality", "20 05", "",
         [] {
             return OMDemoConferenceJoinedResponse::builder()
                 .setQualityIndicator(5)
                 .build()
                 ->encode();
         },
         decodedAs<OMDemoConferenceJoinedResponse>([](const OMDemoConferenceJoinedResponse& r) {
             EXPECT_TRUE(r.hasQualityIndicator());
             EXPECT_EQ(r.qualityIndicator(), 5);
         })},

        {"demonstration conference created under its key", "08 01 F2 9D 0B 00", "",
         [] {
             return OMResponse::builder()
                 .setMessageId(1)
                 .setExtension(OMResponseRoot::demoConferenceCreatedResponse(),
                               OMDemoConferenceCreatedResponse::builder().build())
                 .build()
                 ->encode();
         },
         decodedAs<OMResponse>([](const OMResponse& r) {
             EXPECT_TRUE(r.hasExtension(OMResponseRoot::demoConferenceCreatedResponse()));
         })},

        {"demonstration conference joined under its key", "08 01 FA 9D 0B 00", "",
         [] {
             return OMResponse::builder()
                 .setMessageId(1)
                 .setExtension(OMResponseRoot::demoConferenceJoinedResponse(),
                               OMDemoConferenceJoinedResponse::builder().build())
                 .build()
                 ->encode();
         },
         decodedAs<OMResponse>([](const OMResponse& r) {
             EXPECT_TRUE(r.hasExtension(OMResponseRoot::demoConferenceJoinedResponse()));
         })},

        {"transient error answering a request", "DA B5 18 00", "",
         [] {
             return OMErrorResponse::builder()
                 .setExtension(OMResponseRoot::transientErrorResponse(),
                               OMTransientError::builder().build())
                 .build()
                 ->encode();
         },
         decodedAs<OMErrorResponse>([](const OMErrorResponse& e) {
             EXPECT_TRUE(e.hasExtension(OMResponseRoot::transientErrorResponse()));
         })},

        {"failed log-in answering a request", "9A B6 18 02 08 04", "",
         [] {
             return OMErrorResponse::builder()
                 .setExtension(OMResponseRoot::loginFailedError(),
                               OMLoginFailedError::builder().setCause(4))
                 .build()
                 ->encode();
         },
         decodedAs<OMErrorResponse>([](const OMErrorResponse& e) {
             ASSERT_TRUE(e.hasExtension(OMResponseRoot::loginFailedError()));
             EXPECT_EQ(e.getExtension(OMResponseRoot::loginFailedError()).cause(), 4);
             EXPECT_EQ(e.getFirstExtension(), &e.getExtension(OMResponseRoot::loginFailedError()));
         })},
    };
}

class ResponseWireTest : public testing::TestWithParam<WireCase> {};

TEST_P(ResponseWireTest, EncodesAndDecodesTheKnownBytes) {
    wirecase::expectWire(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Examples, ResponseWireTest, testing::ValuesIn(cases()),
                         wirecase::caseName);

}  // namespace
