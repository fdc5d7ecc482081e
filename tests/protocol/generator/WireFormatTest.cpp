// Decoding and re-encoding: what the wire may bring besides well-formed known fields,
// and malformed input.
#include "GeneratorTest.pb.h"
#include "tests/protocol/generator/WireBytes.h"

#include <google/protobuf/io/coded_stream.h>
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// For input that is expected to decode. A failure is recorded with its description, but the null
// message is still returned, and the tests use the result without checking it again.
std::shared_ptr<const OMTestJoinRequest> decode(std::string_view bytes) {
    platform::Error error;
    auto message = OMTestJoinRequest::parseFromData(bytes, &error);
    EXPECT_NE(message, nullptr) << error.description;
    return message;
}

// Encodes an owner by hand. An empty nickname or first name leaves its field out altogether, which
// lets a test see whether merging keeps the earlier value; the email is written every time.
std::string profile(std::string_view nickname, std::string_view firstName, std::string_view email) {
    WireBytes bytes;
    if (!nickname.empty()) {
        bytes.bytes(2, nickname);
    }
    if (!firstName.empty()) {
        bytes.bytes(3, firstName);
    }
    return bytes.bytes(7, email).str();
}

TEST(WireFormat, EnumerationOutsideItsSetStaysUnknownAndIsWrittenAfterTheKnownFields) {
    // 9 is no device type and 99 no status, so both go to the unknown fields while status 2 is
    // kept. The known fields come out first by number, 6 then 10, followed by the unknown 5 and 6.
    auto message = decode(WireBytes().varint(5, 9).varint(10, 1).varint(6, 2).varint(6, 99));
    EXPECT_FALSE(message->hasDeviceType());
    EXPECT_EQ(message->deviceType(), OMTestJoinRequest_DeviceType_DEVICE_TYPE_UNKNOWN);
    ASSERT_EQ(message->statusesList().size(), 1);
    EXPECT_EQ(message->statusesAtIndex(0), USER_STATUS_JOINED);
    EXPECT_EQ(message->unknown_fields().field_count(), 2);
    EXPECT_EQ(message->encode(),
              WireBytes().varint(6, 2).varint(10, 1).varint(5, 9).varint(6, 99).str());
}

TEST(WireFormat, RepeatedOccurrencesMergeReplaceOrCollectByKind) {
    // The owner, a single message, is merged: the nickname comes from the first occurrence, the
    // first name from the second, and the emails are joined. The count, a plain value, keeps the
    // last, and the repeated guest ids collect both.
    auto message = decode(WireBytes()
                              .bytes(8, profile("ada", "", "a@example.org"))
                              .varint(10, 1)
                              .bytes(7, "first")
                              .bytes(8, profile("", "Ada", "b@example.org"))
                              .varint(10, 2)
                              .bytes(7, "second"));
    EXPECT_EQ(message->owner().nickname(), "ada");
    EXPECT_EQ(message->owner().firstName(), "Ada");
    ASSERT_EQ(message->owner().emailsList().size(), 2);
    EXPECT_EQ(message->owner().emailsAtIndex(1), "b@example.org");
    EXPECT_EQ(message->count(), 2);
    ASSERT_EQ(message->guestIdsList().size(), 2);
    EXPECT_EQ(message->guestIdsAtIndex(0), "first");
    EXPECT_EQ(message->guestIdsAtIndex(1), "second");
}

TEST(WireFormat, KnownNumberWithAnotherWireTypeIsAnUnknownField) {
    // Each field has a wire type that does not match its definition: the count comes as bytes, the
    // conference id as a varint and the muted flag as a fixed32. They are kept as unknown fields
    // and written by number, 1, 10, 12, not in the order they came.
    const WireBytes input = WireBytes().bytes(10, "xy").varint(1, 5).fixed32(12, 1);
    auto message = decode(input);
    EXPECT_FALSE(message->hasCount());
    EXPECT_FALSE(message->hasConferenceId());
    EXPECT_FALSE(message->hasMuted());
    EXPECT_EQ(message->unknown_fields().field_count(), 3);
    EXPECT_EQ(message->encode(), WireBytes().varint(1, 5).bytes(10, "xy").fixed32(12, 1).str());
}

// Accepted by the runtime beneath, although the protocol never packs.
TEST(WireFormat, PackedRepeatedEnumerationIsAccepted) {
    // The bytes are 32 02 01 03: one length-delimited field 6 whose two bytes are read as the
    // elements 1 and 3.
    auto message = decode(WireBytes().bytes(6, "\x01\x03"));
    ASSERT_EQ(message->statusesList().size(), 2);
    EXPECT_EQ(message->statusesAtIndex(1), USER_STATUS_LEFT);
}

TEST(WireFormat, UnknownFieldsAreWrittenInAscendingNumberAtEveryLevel) {
    // The owner carries unknown fields 90 and 80 in falling order around a known one, to show that
    // sorting also reaches nested messages.
    const std::string owner = WireBytes().varint(90, 1).bytes(2, "ada").varint(80, 2).str();
    auto message = decode(WireBytes()
                              .varint(99, 1)
                              .fixed32(50, 3)
                              .varint(50, 2)
                              .bytes(8, owner)
                              .bytes(20, "x")
                              .varint(50, 4)
                              .fixed64(50, 5));
    const std::string sortedOwner = WireBytes().bytes(2, "ada").varint(80, 2).varint(90, 1).str();
    // Number 50 occurs four times. Its varints 2 and 4 come first, in the order they arrived, then
    // the fixed32 and the fixed64, although the fixed32 arrived before them all. Comparing as hex
    // makes a mismatch readable.
    EXPECT_EQ(hex(message->encode()), hex(WireBytes()
                                              .bytes(8, sortedOwner)
                                              .bytes(20, "x")
                                              .varint(50, 2)
                                              .varint(50, 4)
                                              .fixed32(50, 3)
                                              .fixed64(50, 5)
                                              .varint(99, 1)
                                              .str()));
}

TEST(WireFormat, UnknownFieldsOfMergedMessagesStayInAscendingNumber) {
    // The first message holds unknown field 60 and the second 40. Simply appending the second's
    // fields would leave 60 before 40, so the merged result has to be put in order again.
    auto first = decode(WireBytes().varint(60, 1).varint(10, 1));
    auto second = decode(WireBytes().varint(40, 2));
    auto merged = OMTestJoinRequest::builderWithPrototype(*first).mergeFrom(*second).build();
    EXPECT_EQ(merged->encode(), WireBytes().varint(10, 1).varint(40, 2).varint(60, 1).str());
}

TEST(WireFormat, MalformedInputFailsWholeWithAnError) {
    std::string deep;
    // Each pass wraps the last result in field 2: 12 00, then 12 02 12 00, and so on for 200
    // levels. This exceeds protobuf's default limit of 100.
    for (int i = 0; i < 200; ++i) {
        deep = WireBytes().bytes(2, deep).str();
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The lengths are given explicitly because a string built from a plain literal would end at
    // the NUL in 00 01. The literal before ab is split, since a and b are hex digits and would
    // otherwise join the escape. In the negative length case, FF FF FF FF 0F decodes to
    // 4294967295, which is -1 as a signed 32-bit number.
    const std::vector<Case> cases = {
        {"truncated varint", std::string("\x50\xFF", 2)},
        {"length beyond the input", std::string("\x0A\x05"
                                                "ab",
                                                4)},
        {"field number 0", std::string("\x00\x01", 2)},
        {"end-group tag where the message should end", std::string("\x0C", 1)},
        {"varint longer than ten bytes",
         std::string("\x50\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01", 12)},
        {"negative length", std::string("\x0A\xFF\xFF\xFF\xFF\x0F", 6)},
        {"truncated fixed64", std::string("\x69\x01\x02", 3)},
        {"nesting deeper than the limit", deep},
    };
    // Every input goes through four entry points: data, data with a registry, a stream, and
    // merging into a builder. The first three signal failure with null, the last with false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::Error error;
        EXPECT_EQ(OMTestNode::parseFromData(c.bytes, &error), nullptr);
        EXPECT_EQ(error.domain, OMMessageSupport::kParseErrorDomain);
        EXPECT_EQ(error.code, OMMessageSupport::kParseErrorCode);

        // A fresh error object, so that the domain checked below cannot be left over from the
        // parse above.
        platform::Error registryError;
        EXPECT_EQ(OMTestNode::parseFromData(c.bytes, OMGeneratorTestRoot::extensionRegistry(),
                                            &registryError),
                  nullptr);
        EXPECT_EQ(registryError.domain, OMMessageSupport::kParseErrorDomain);

        std::istringstream stream(c.bytes);
        EXPECT_EQ(OMTestNode::parseFromInputStream(stream), nullptr);

        OMTestNode_Builder builder;
        EXPECT_FALSE(builder.mergeFromData(c.bytes));
    }
}

TEST(WireFormat, StreamsAndCodedInputsDecodeLikeData) {
    const std::string bytes = WireBytes().bytes(1, "conference").varint(10, 3).str();

    std::istringstream stream(bytes);
    auto fromStream = OMTestJoinRequest::parseFromInputStream(stream);
    ASSERT_NE(fromStream, nullptr);
    EXPECT_EQ(fromStream->conferenceId(), "conference");

    // The coded stream reads straight from the string's memory without copying it, so bytes must
    // outlive the stream.
    google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    auto fromCoded = OMTestJoinRequest::parseFromCodedInputStream(input);
    ASSERT_NE(fromCoded, nullptr);
    EXPECT_EQ(fromCoded->count(), 3);

    OMTestJoinRequest_Builder builder;
    // The count is set to 1 to show that the input's 3 replaces it, while muted, absent from the
    // input, must survive the merge.
    builder.setMuted(true).setCount(1);
    // A second stream is needed because the first has already been read to its end.
    google::protobuf::io::CodedInputStream again(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    ASSERT_TRUE(builder.mergeFromCodedInputStream(again));
    auto merged = builder.build();
    EXPECT_TRUE(merged->muted());
    EXPECT_EQ(merged->count(), 3);
    EXPECT_EQ(merged->conferenceId(), "conference");
}

}  // namespace
