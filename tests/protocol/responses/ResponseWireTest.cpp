// The response messages on the wire, byte for byte: what a built answer encodes to,
// and what known bytes decode to with the connection's registry.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "responses/Response.pb.h"
#include "tests/protocol/envelope/WireGolden.h"
#include "tests/protocol/support/ConnectionRegistry.h"

#include <google/protobuf/unknown_field_set.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wiregolden::countingBytes;
using wiregolden::decoded;
using wiregolden::golden;
using wiregolden::GoldenCase;
using wiregolden::hexFromBytes;
using wiregolden::rewritten;

// Builds a table of response messages with their expected bytes and runs each entry as its own
// parameterized test. Each entry pairs a hexadecimal string with a builder, a check on the decoded
// message, or both, and the test body hands it to expectGolden together with the connection's
// registry. That registry is what lets the payloads carried as extensions of OMResponse and
// OMErrorResponse decode as typed fields. Other entries cover plain messages, absent fields and
// values that the receiver does not accept.
const std::string kMeeting = countingBytes(0x00);
// Derived from kMeeting, so it must stay below it: these constants are initialized in order of
// declaration. The cases write a length of 10 (sixteen) before this text, so kMeeting has to
// remain sixteen bytes long.
const std::string kMeetingHex = hexFromBytes(kMeeting);
// Built by count and character, since a plain literal would end at its first NUL. An all-zero
// value still counts as set: the cases using it expect the has-accessor to be true and the sixteen
// bytes to be written.
const std::string kZeros(16, '\0');
const std::string kZerosHex = hexFromBytes(kZeros);

// The only unknown field of `fields` is a varint of `value` under `number`.
void expectOnlyUnknownVarint(const google::protobuf::UnknownFieldSet& fields, int number,
                             std::uint64_t value) {
    // Stops the helper before field(0) is read from an empty set. An ASSERT leaves only this
    // function, so the caller's later checks still run.
    ASSERT_EQ(fields.field_count(), 1);
    EXPECT_EQ(fields.field(0).number(), number);
    // varint() may be read only from a field of varint type, so the type is asserted first.
    ASSERT_EQ(fields.field(0).type(), google::protobuf::UnknownField::TYPE_VARINT);
    EXPECT_EQ(fields.field(0).varint(), value);
}

// A response with message id 1 carrying the empty payload of `extension`.
template <class Payload>
std::shared_ptr<const OMResponse> emptyPayload(const OMExtension<OMResponse, Payload>& extension) {
    // The payload is set but has no fields, so it is written as its key and a zero length. With 08
    // 01 for the message id, the acknowledgement becomes 08 01, then the key 82 E2 09 (field
    // 20000, length-delimited), then 00.
    return OMResponse::builder()
        .setMessageId(1)
        .setExtension(extension, Payload::builder().build())
        .build();
}

// The keys in the hexadecimal strings are field number * 8 + wire type, as a varint: 10 is field 2
// as a varint, 1A is field 3 with a length. A changed field number or type therefore shows up here
// as different bytes.
std::vector<GoldenCase> responseCases() {
    return {
        golden<OMResponse>(
            "acknowledgement in its envelope", "08 01 82 E2 09 00",
            [] { return emptyPayload(OMResponseRoot::ackResponse()); },
            [](const OMResponse& r) {
                EXPECT_EQ(r.messageId(), 1);
                EXPECT_TRUE(r.hasExtension(OMResponseRoot::ackResponse()));
            }),

        rewritten<OMContact>("contact presence out of range kept after the known fields",
                             "28 07 12 01 61", "12 01 61 28 07",
                             [](const OMContact& c) {
                                 // The input has field 5 = 7 ahead of field 2 = "a". Since 7 is
                                 // not accepted as a presence, the field reads as absent with
                                 // default 0, yet the value survives as an unknown field and is
                                 // written back after the login, which gives the second string.
                                 EXPECT_FALSE(c.hasPresenceStatus());
                                 EXPECT_EQ(c.presenceStatus(), 0);
                                 EXPECT_EQ(c.login(), "a");
                                 expectOnlyUnknownVarint(c.unknown_fields(), 5, 7);
                             }),

        golden<OMContactsSyncResultResponse>(
            "contacts sync result with network and scanned count", "08 02 10 0A",
            [] {
                return OMContactsSyncResultResponse::builder()
                    .setExternalNetwork(2)
                    .setNbScannedContacts(10)
                    .build();
            },
            [](const OMContactsSyncResultResponse& r) {
                // The bytes hold fields 1 and 2 only, so what was never set must read as absent or
                // empty.
                EXPECT_FALSE(r.hasNbNonOmbrelContacts());
                EXPECT_TRUE(r.nonOmbrelContactsList().empty());
            }),

        golden<OMConferenceParticipant>(
            "conference participant", "0A 10 " + kZerosHex + " 10 01 18 04",
            [] {
                return OMConferenceParticipant::builder()
                    .setUserId(kZeros)
                    .setStatus(1)
                    .setDeviceType(4)
                    .build();
            },
            [](const OMConferenceParticipant& p) {
                EXPECT_TRUE(p.hasUserId());
                EXPECT_TRUE(p.hasStatus());
                EXPECT_TRUE(p.hasDeviceType());
            }),

        golden<OMConferenceJoinedResponse>(
            "conference joined with ssrc and quality only", "08 05 20 03",
            [] {
                return OMConferenceJoinedResponse::builder()
                    .setSsrc(5)
                    .setQualityIndicator(3)
                    .build();
            },
            [](const OMConferenceJoinedResponse& r) {
                // Reading an absent answer is allowed and yields one without candidates, so
                // callers need not test hasAnswer() first.
                EXPECT_FALSE(r.hasAnswer());
                EXPECT_TRUE(r.answer().sessionCandidatesList().empty());
            }),

        golden<OMResponse>(
            "empty events list in a response with message id 5", "08 05 92 DC 0B 00",
            [] {
                return OMResponse::builder()
                    .setMessageId(5)
                    .setExtension(OMResponseRoot::eventsLoadedResponse(),
                                  OMEventsLoadedResponse::builder().build())
                    .build();
            },
            [](const OMResponse& r) {
                // Presence has to be asserted before the list is read: an absent payload reads as
                // its default instance, whose list is empty too, and the next check would then
                // pass without proving anything.
                ASSERT_TRUE(r.hasExtension(OMResponseRoot::eventsLoadedResponse()));
                EXPECT_TRUE(
                    r.getExtension(OMResponseRoot::eventsLoadedResponse()).eventsList().empty());
            }),

        golden<OMMeetingGetResponse>(
            "meeting get response", "0A 10 " + kMeetingHex,
            [] { return OMMeetingGetResponse::builder().setMeetingId(kMeeting).build(); }),

        golden<OMResponse>(
            "meeting get response in a response with message id 7",
            "08 07 C2 DC 0B 12 0A 10 " + kMeetingHex,
            [] {
                // The payload is handed over as a builder, while the events case passes a built
                // message, so both forms of setExtension are exercised. The length 12 is eighteen:
                // two bytes of key and length plus the sixteen of the id.
                return OMResponse::builder()
                    .setMessageId(7)
                    .setExtension(OMResponseRoot::meetingGetResponse(),
                                  OMMeetingGetResponse::builder().setMeetingId(kMeeting))
                    .build();
            },
            [](const OMResponse& r) {
                EXPECT_EQ(r.getExtension(OMResponseRoot::meetingGetResponse()).meetingId(),
                          kMeeting);
            }),

        golden<OMDemoConferenceCreatedResponse>(
            "demonstration conference created", "0A 02 61 62 10 91 4E 1A 10 " + kZerosHex,
            [] {
                // The port needs two varint bytes: 10001 = 78 * 128 + 17, written as 91 4E, low
                // seven bits first.
                return OMDemoConferenceCreatedResponse::builder()
                    .setConferenceManagerHost("ab")
                    .setConferenceManagerPort(10001)
                    .setConferenceId(kZeros)
                    .build();
            },
            [](const OMDemoConferenceCreatedResponse& r) {
                EXPECT_TRUE(r.hasConferenceManagerHost());
                EXPECT_TRUE(r.hasConferenceManagerPort());
                EXPECT_TRUE(r.hasConferenceId());
            }),

        decoded<OMDemoConferenceJoinedResponse>(
            "demonstration join with quality out of range", "20 06",
            [](const OMDemoConferenceJoinedResponse& r) {
                // Decode only, as 6 lies just above the highest accepted quality. It must not
                // appear as a quality, but is kept as unknown field 4; the next case shows that 5
                // is still accepted.
                EXPECT_FALSE(r.hasQualityIndicator());
                EXPECT_EQ(r.qualityIndicator(), 0);
                expectOnlyUnknownVarint(r.unknown_fields(), 4, 6);
            }),

        golden<OMDemoConferenceJoinedResponse>(
            "demonstration join with the highest quality", "20 05",
            [] { return OMDemoConferenceJoinedResponse::builder().setQualityIndicator(5).build(); },
            [](const OMDemoConferenceJoinedResponse& r) {
                EXPECT_TRUE(r.hasQualityIndicator());
                EXPECT_EQ(r.qualityIndicator(), 5);
            }),

        golden<OMResponse>(
            "demonstration conference created under its key", "08 01 F2 9D 0B 00",
            [] { return emptyPayload(OMResponseRoot::demoConferenceCreatedResponse()); },
            [](const OMResponse& r) {
                EXPECT_TRUE(r.hasExtension(OMResponseRoot::demoConferenceCreatedResponse()));
            }),

        golden<OMResponse>(
            "demonstration conference joined under its key", "08 01 FA 9D 0B 00",
            [] { return emptyPayload(OMResponseRoot::demoConferenceJoinedResponse()); },
            [](const OMResponse& r) {
                EXPECT_TRUE(r.hasExtension(OMResponseRoot::demoConferenceJoinedResponse()));
            }),

        golden<OMErrorResponse>(
            "transient error answering a request", "DA B5 18 00",
            [] {
                // The error extensions extend OMErrorResponse rather than OMResponse, although the
                // same root offers and registers them.
                return OMErrorResponse::builder()
                    .setExtension(OMResponseRoot::transientErrorResponse(),
                                  OMTransientError::builder().build())
                    .build();
            },
            [](const OMErrorResponse& e) {
                EXPECT_TRUE(e.hasExtension(OMResponseRoot::transientErrorResponse()));
            }),

        golden<OMErrorResponse>(
            "failed log-in answering a request", "9A B6 18 02 08 04",
            [] {
                return OMErrorResponse::builder()
                    .setExtension(OMResponseRoot::loginFailedError(),
                                  OMLoginFailedError::builder().setCause(4))
                    .build();
            },
            [](const OMErrorResponse& e) {
                ASSERT_TRUE(e.hasExtension(OMResponseRoot::loginFailedError()));
                EXPECT_EQ(e.getExtension(OMResponseRoot::loginFailedError()).cause(), 4);
                // Compares addresses: the first extension must be the very object that
                // getExtension returns, not an equal copy.
                EXPECT_EQ(e.getFirstExtension(),
                          &e.getExtension(OMResponseRoot::loginFailedError()));
            }),
    };
}

class ResponseWireTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(ResponseWireTest, EncodesAndDecodesTheKnownBytes) {
    // Without the registry the extension payloads would decode as unknown fields, and the
    // hasExtension checks would fail.
    wiregolden::expectGolden(GetParam(), connectionRegistry());
}

// The names come from caseName and must be unique within the suite, so two cases must not have
// titles that yield the same name.
INSTANTIATE_TEST_SUITE_P(Examples, ResponseWireTest, testing::ValuesIn(responseCases()),
                         wiregolden::caseName);

}  // namespace
