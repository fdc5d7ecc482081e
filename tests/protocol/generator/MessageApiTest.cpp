// The generated message and builder API: reads, presence, lists, message fields,
// whole-message builder operations, enumerations and the stops on programming errors.
#include "GeneratorTest.pb.h"
#include "tests/protocol/generator/TestMessages.h"
#include "tests/protocol/generator/WireBytes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Builder = OMTestJoinRequest_Builder;

TEST(MessageApi, ReadsFieldsThroughTheCamelCaseAccessors) {
    auto request = sampleJoinRequest(2);
    EXPECT_TRUE(request->hasConferenceId());
    EXPECT_EQ(request->conferenceId(), std::string(16, '\x11'));
    EXPECT_EQ(request->securityToken(), "token-0123456789");
    EXPECT_FALSE(request->hasOwner());
    // An unset message field can be read without a presence check: it yields the shared default
    // instance, which the equal address shows.
    EXPECT_EQ(&request->owner(), &OMTestProfile::defaultInstance());
    EXPECT_EQ(request->offer().sessionDescription().type(), "offer");
    // This must be an ASSERT: with fewer than two candidates the read at index 1 would stop the
    // whole test process.
    ASSERT_EQ(request->offer().sessionCandidatesList().size(), 2);
    EXPECT_EQ(request->offer().sessionCandidatesAtIndex(1).sdpMLineIndex(), 0);
    EXPECT_EQ(request->deviceType(), OMTestJoinRequest_DeviceType_DEVICE_TYPE_DESKTOP);
    EXPECT_EQ(&request->defaultInstance(), &OMTestJoinRequest::defaultInstance());
}

// Presence, not value, decides what is written: a field set to its absent value is
// written; once cleared it is not, and reads as its absent value again.
TEST(MessageApi, FieldSetToItsAbsentValueIsPresentAndWrittenUntilCleared) {
    // One row per kind of field. `encoding` is the hex of a message holding that field alone, so
    // it is also the message's complete output.
    struct Case {
        const char* field;
        std::function<void(Builder&)> set;
        std::function<void(Builder&)> clear;
        std::function<bool(const OMTestJoinRequest&)> has;
        std::function<bool(const OMTestJoinRequest&)> readsAbsentValue;
        std::string encoding;
    };
    // The first byte of each encoding is number * 8 + wire type: 0A is field 1 length-delimited,
    // 50 is field 10 as a varint, 42 is field 8 length-delimited. The status row ends in 01 and
    // not 00 because that enumeration has no 0 and its absent value is its first one, 1. The last
    // row shows that a null pointer sets an empty message and does not clear the field.
    const std::vector<Case> cases = {
        {"empty bytes", [](Builder& b) { b.setConferenceId(""); },
         [](Builder& b) { b.clearConferenceId(); },
         [](const OMTestJoinRequest& m) { return m.hasConferenceId(); },
         [](const OMTestJoinRequest& m) { return m.conferenceId().empty(); }, "0A 00"},
        {"int32 zero", [](Builder& b) { b.setCount(0); }, [](Builder& b) { b.clearCount(); },
         [](const OMTestJoinRequest& m) { return m.hasCount(); },
         [](const OMTestJoinRequest& m) { return m.count() == 0; }, "50 00"},
        {"int64 zero", [](Builder& b) { b.setStartedAt(0); },
         [](Builder& b) { b.clearStartedAt(); },
         [](const OMTestJoinRequest& m) { return m.hasStartedAt(); },
         [](const OMTestJoinRequest& m) { return m.startedAt() == 0; }, "68 00"},
        {"bool false", [](Builder& b) { b.setMuted(false); }, [](Builder& b) { b.clearMuted(); },
         [](const OMTestJoinRequest& m) { return m.hasMuted(); },
         [](const OMTestJoinRequest& m) { return !m.muted(); }, "60 00"},
        {"enumeration from 0",
         [](Builder& b) { b.setDeviceType(OMTestJoinRequest_DeviceType_DEVICE_TYPE_UNKNOWN); },
         [](Builder& b) { b.clearDeviceType(); },
         [](const OMTestJoinRequest& m) { return m.hasDeviceType(); },
         [](const OMTestJoinRequest& m) {
             return m.deviceType() == OMTestJoinRequest_DeviceType_DEVICE_TYPE_UNKNOWN;
         },
         "28 00"},
        {"enumeration from 1", [](Builder& b) { b.setStatus(USER_STATUS_INVITED); },
         [](Builder& b) { b.clearStatus(); },
         [](const OMTestJoinRequest& m) { return m.hasStatus(); },
         [](const OMTestJoinRequest& m) { return m.status() == USER_STATUS_INVITED; }, "58 01"},
        {"empty message", [](Builder& b) { b.setOwner(OMTestProfile::defaultInstance()); },
         [](Builder& b) { b.clearOwner(); },
         [](const OMTestJoinRequest& m) { return m.hasOwner(); },
         [](const OMTestJoinRequest& m) { return m.owner().serializedSize() == 0; }, "42 00"},
        {"missing message", [](Builder& b) { b.setOwner(std::shared_ptr<const OMTestProfile>()); },
         [](Builder& b) { b.clearOwner(); },
         [](const OMTestJoinRequest& m) { return m.hasOwner(); },
         [](const OMTestJoinRequest& m) { return m.owner().serializedSize() == 0; }, "42 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Builder present;
        c.set(present);
        auto message = present.build();
        EXPECT_TRUE(c.has(*message));
        EXPECT_EQ(hex(message->encode()), c.encoding);
        EXPECT_EQ(message->serializedSize(), static_cast<int32_t>(message->encode().size()));

        // A fresh builder is needed, since the first one was used up by its build.
        Builder cleared;
        c.set(cleared);
        c.clear(cleared);
        auto absent = cleared.build();
        EXPECT_FALSE(c.has(*absent));
        EXPECT_TRUE(c.readsAbsentValue(*absent));
        EXPECT_EQ(absent->encode(), "");
    }
}

TEST(MessageApi, MessageWithoutFieldsEncodesToNothing) {
    auto empty = OMTestEmptyRequest::builder().build();
    EXPECT_EQ(empty->serializedSize(), 0);
    EXPECT_EQ(empty->encode(), "");
    // The delimited form still writes its length, a single zero byte, so an empty message takes up
    // a place in a stream.
    EXPECT_EQ(hex(empty->encodeDelimited()), "00");
    EXPECT_EQ(OMTestJoinRequest::defaultInstance().encode(), "");
    // No bytes at all are a valid message with nothing set. The result is a message and not the
    // nullptr that malformed input gives.
    auto decoded = OMTestEmptyRequest::parseFromData("");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->serializedSize(), 0);
}

TEST(MessageApi, NegativeInt32IsWrittenAsTenBytes) {
    auto message = OMTestJoinRequest::builder().setCount(-1).build();
    // After the tag 50 the value is sign-extended to 64 bits and cut into groups of seven: nine
    // bytes FF carry 63 one bits and the final 01 carries the last.
    EXPECT_EQ(hex(message->encode()), "50 FF FF FF FF FF FF FF FF FF 01");
}

TEST(MessageApi, EncodeDelimitedPrefixesTheSizeAsAVarint) {
    auto small = OMTestSessionCandidate::builder().setCandidate("c").build();
    // The body is three bytes: 1A is field 3 length-delimited (3 * 8 + 2), 01 the length, 63 the
    // letter "c". The leading 03 counts them.
    EXPECT_EQ(hex(small->encodeDelimited()), "03 1A 01 63");

    auto large = sampleJoinRequest();
    const std::string body = large->encode();
    // From 128 bytes on the prefix takes two bytes, which the checks below rely on. A body of 300
    // bytes, for example, gives 300 & 0x7F = 44, with the continuation bit AC, and then 300 >> 7 =
    // 2.
    ASSERT_GE(body.size(), 128u);
    const std::string frame = large->encodeDelimited();
    EXPECT_EQ(frame.substr(2), body);
    EXPECT_EQ(static_cast<uint8_t>(frame[0]), (body.size() & 0x7F) | 0x80);
    EXPECT_EQ(static_cast<uint8_t>(frame[1]), body.size() >> 7);
    EXPECT_EQ(large->serializedSize(), static_cast<int32_t>(body.size()));
    // Asking for the size again must not change it.
    EXPECT_EQ(large->serializedSize(), large->serializedSize());
}

TEST(MessageApi, ListsAddReplaceAndClearInOrder) {
    Builder builder;
    EXPECT_EQ(builder.guestIdsList().size(), 0);
    builder.addGuestIds("a").addAllGuestIds(std::vector<std::string>{"b", "c"});
    builder.replaceGuestIdsAtIndex(0, "z");
    EXPECT_EQ(builder.guestIdsAtIndex(0), "z");
    // The list is source and target at once, so the append must stop at the three entries present
    // at the start: z, b, c becomes z, b, c, z, b, c.
    builder.addAllGuestIds(builder.guestIdsList());  // its own list: appended once
    auto message = builder.build();
    EXPECT_EQ(
        std::vector<std::string>(message->guestIdsList().begin(), message->guestIdsList().end()),
        (std::vector<std::string>{"z", "b", "c", "z", "b", "c"}));

    // The guest ids were the only field set, so clearing them leaves nothing to write. An empty
    // list has no presence of its own.
    auto cleared = OMTestJoinRequest::builderWithPrototype(*message).clearGuestIdsList().build();
    EXPECT_EQ(cleared->guestIdsList().size(), 0);
    EXPECT_EQ(cleared->encode(), "");

    // Elements can be given as a built message, a builder or a null pointer. The null still adds
    // an element, an empty one, so that the list has three entries and the indexes of later ones
    // would not shift.
    auto guests = OMTestJoinRequest::builder()
                      .addGuests(OMTestProfile::builder().setNickname("one").build())
                      .addGuests(OMTestProfile::builder().setNickname("two"))
                      .addGuests(std::shared_ptr<const OMTestProfile>())
                      .replaceGuestsAtIndex(0, *OMTestProfile::builder().setNickname("uno").build())
                      .build();
    ASSERT_EQ(guests->guestsList().size(), 3);
    EXPECT_EQ(guests->guestsAtIndex(0).nickname(), "uno");
    EXPECT_EQ(guests->guestsAtIndex(1).nickname(), "two");
    EXPECT_EQ(guests->guestsAtIndex(2).encode(), "");
}

TEST(MessageApi, MessageFieldsAreSetFromBuildersAndMergeIntoPresentValues) {
    // `auto` makes a copy of the owner here. The message it is read from is a temporary that ends
    // with this statement, so a reference to its owner would dangle in the checks below.
    auto owner =
        OMTestJoinRequest::builder()
            .setOwnerBuilder(OMTestProfile::builder().setNickname("first").addEmails("a"))
            .mergeOwner(*OMTestProfile::builder().setFirstName("Ada").addEmails("b").build())
            .build()
            ->owner();
    EXPECT_EQ(owner.nickname(), "first");
    EXPECT_EQ(owner.firstName(), "Ada");
    // One address was set and one merged in: repeated fields are appended, while the nickname
    // survives because the merged profile does not set it.
    EXPECT_EQ(owner.emailsList().size(), 2);

    // With no owner present yet, merging acts like setting and makes the field present.
    auto taken = OMTestJoinRequest::builder()
                     .mergeOwner(*OMTestProfile::builder().setNickname("given").build())
                     .build();
    EXPECT_TRUE(taken->hasOwner());
    EXPECT_EQ(taken->owner().nickname(), "given");
}

TEST(MessageApi, InstanceBuilderIsEmptyAndPrototypeBuilderCopies) {
    auto request = sampleJoinRequest();
    // Calling builder() on a filled message copies nothing from it; builderWithPrototype is the
    // call that does.
    EXPECT_EQ(request->builder().build()->encode(), "");
    EXPECT_EQ(OMTestJoinRequest::builderWithPrototype(*request).build()->encode(),
              request->encode());
}

TEST(MessageApi, CloneAndClearLeaveTheOtherBuilderAlone) {
    Builder original;
    original.setCount(3).addGuestIds("g");
    // The clone starts with count 3 and guest "g", and from then on neither builder sees the
    // other's changes, lists included.
    Builder copy = original.clone();
    copy.setCount(4).addGuestIds("h");
    EXPECT_EQ(original.count(), 3);
    EXPECT_EQ(original.guestIdsList().size(), 1);
    EXPECT_EQ(copy.guestIdsList().size(), 2);
    // Unlike build, clear leaves the builder usable; it reads as having no count afterwards.
    original.clear();
    EXPECT_FALSE(original.hasCount());
    EXPECT_EQ(copy.count(), 4);
}

TEST(MessageApi, MergeFromReplacesPresentScalarsAppendsListsAndMergesMessages) {
    auto other = OMTestJoinRequest::builder()
                     .setCount(9)
                     .addGuestIds("second")
                     .setOwnerBuilder(OMTestProfile::builder().setFirstName("Ada"))
                     .build();
    // Each field shows one rule: count 1 is replaced by 9, the user id stays because the other
    // message has none, the guest ids are appended behind the existing one, and the two owners are
    // joined field by field.
    auto merged = OMTestJoinRequest::builder()
                      .setCount(1)
                      .setUserId("kept")
                      .addGuestIds("first")
                      .setOwnerBuilder(OMTestProfile::builder().setNickname("ada"))
                      .mergeFrom(*other)
                      .build();
    EXPECT_EQ(merged->count(), 9);
    EXPECT_EQ(merged->userId(), "kept");
    EXPECT_EQ(merged->guestIdsAtIndex(0), "first");
    EXPECT_EQ(merged->guestIdsAtIndex(1), "second");
    EXPECT_EQ(merged->owner().nickname(), "ada");
    EXPECT_EQ(merged->owner().firstName(), "Ada");

    Builder unchanged;
    unchanged.setCount(5).addGuestIds("only");
    // Only present fields take part in a merge. The default instance therefore changes nothing,
    // and the next message brings in muted without resetting count to 0.
    unchanged.mergeFrom(OMTestJoinRequest::defaultInstance());
    unchanged.mergeFrom(*OMTestJoinRequest::builder().setMuted(true).build());
    EXPECT_EQ(unchanged.count(), 5);
    EXPECT_EQ(unchanged.guestIdsList().size(), 1);
    EXPECT_TRUE(unchanged.muted());
}

TEST(MessageApi, ValidityFunctionsAcceptExactlyTheDeclaredValues) {
    struct Case {
        const char* enumeration;
        bool (*isValid)(int32_t);
        std::vector<int32_t> valid;
        std::vector<int32_t> invalid;
    };
    // The invalid values lie right beside the declared ones. OMTestJoinRequest_DeviceType declares
    // 0 and 4 with a gap between, so a test of lowest and highest value alone would wrongly accept
    // 1, 2 and 3.
    const std::vector<Case> cases = {
        {"OMTestPresence", OMTestPresenceIsValidValue, {0, 1, 2}, {-1, 3, 9}},
        {"OMTestUserStatus", OMTestUserStatusIsValidValue, {1, 2, 3}, {0, 4}},
        {"OMTestJoinRequest_DeviceType",
         OMTestJoinRequest_DeviceTypeIsValidValue,
         {0, 4},
         {1, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enumeration);
        for (int32_t value : c.valid) {
            EXPECT_TRUE(c.isValid(value)) << value;
        }
        for (int32_t value : c.invalid) {
            EXPECT_FALSE(c.isValid(value)) << value;
        }
    }
}

// A number outside the enumeration cannot live in protoc's field; it travels on among
// the unknown fields, where a decoder puts it as well.
TEST(MessageApi, EnumerationNumberOutsideItsSetGoesToTheUnknownFields) {
    // The order of the two device type calls matters: the 7 also clears the DESKTOP set before it,
    // so the last call wins even when its number cannot be stored in the field.
    auto message = OMTestJoinRequest::builder()
                       .setDeviceType(OMTestJoinRequest_DeviceType_DEVICE_TYPE_DESKTOP)
                       .setDeviceType(7)
                       .addStatuses(USER_STATUS_JOINED)
                       .addStatuses(0)
                       .addAllStatuses(std::vector<int32_t>{3, -2})
                       .setCount(1)
                       .build();
    EXPECT_FALSE(message->hasDeviceType());
    EXPECT_EQ(message->deviceType(), OMTestJoinRequest_DeviceType_DEVICE_TYPE_UNKNOWN);
    // Four statuses were added, 2, 0, 3 and -2, but only 2 and 3 are declared. The list closes up
    // around the others, so index 1 holds the 3, and the relative order of known and unknown
    // entries is lost.
    ASSERT_EQ(message->statusesList().size(), 2);
    EXPECT_EQ(message->statusesAtIndex(1), USER_STATUS_LEFT);
    // Known fields first, then the unknown ones in ascending number: 5 = 7, 6 = 0, 6 = -2.
    EXPECT_EQ(hex(message->encode()),
              "30 02 30 03 50 01 28 07 30 00 30 FE FF FF FF FF FF FF FF FF 01");
}

TEST(MessageApiDeathTest, IndexOutOfRangeStopsWithAClearMessage) {
    // With one element, index 1 is the first one past the end. The checks below use a negative
    // index and an empty list, so both bounds are covered.
    auto message = OMTestJoinRequest::builder().addGuestIds("only").build();
    EXPECT_DEATH((void)message->guestIdsAtIndex(1),
                 "OMTestJoinRequest.guestIds: index 1 out of range");
    EXPECT_DEATH((void)message->guestsAtIndex(-1), "OMTestJoinRequest.guests: index -1");
    Builder builder;
    // Replacing needs an existing element: on an empty list even index 0 stops, and nothing is
    // appended.
    EXPECT_DEATH(builder.replaceStatusesAtIndex(0, 1), "OMTestJoinRequest.statuses: index 0");
}

TEST(MessageApiDeathTest, BuilderUsedAfterBuildStops) {
    Builder builder;
    (void)builder.build();
    // Building uses the builder up, and a later setter stops the process instead of changing a
    // message already handed out. Code that needs to go on from the same state has to clone before
    // it builds.
    EXPECT_DEATH(builder.setCount(1), "OMTestJoinRequest_Builder: used after build");
}

}  // namespace
