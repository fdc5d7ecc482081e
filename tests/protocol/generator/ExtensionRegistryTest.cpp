// Payloads on envelopes: roots and their descriptors, registries, decoding with and
// without them, writing and merging payloads.
#include "GeneratorTest.pb.h"
#include "tests/protocol/generator/TestMessages.h"
#include "tests/protocol/generator/WireBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Root = OMGeneratorTestRoot;

// Encodes three levels: a failure with `reason`, carried by an error envelope, carried by an
// envelope with message id 3. Decoding it fully therefore takes two registered extensions, one for
// each step inwards.
std::string failureBytes(std::string_view reason) {
    auto failure = OMTestFailure::builder().setReason(std::string(reason)).build();
    auto errors = OMTestErrorEnvelope::builder().setExtension(Root::testFailure(), failure).build();
    return OMTestEnvelope::builder()
        .setMessageId(3)
        .setExtension(Root::errorEnvelope(), errors)
        .build()
        ->encode();
}

// Builds a registry that knows just the listed extensions, so that a test can leave out one level
// of a nested payload.
OMExtensionRegistry registryOf(std::vector<const OMExtensionDescriptor*> extensions) {
    OMExtensionRegistry registry;
    for (const OMExtensionDescriptor* extension : extensions) {
        registry.addExtension(*extension);
    }
    return registry;
}

TEST(ExtensionRegistry, RootsHandOutOneDescriptorPerExtension) {
    const auto& join = Root::joinRequest();
    // Addresses are compared here and below, not contents: repeated calls must hand out the same
    // descriptor object, and the default payload must be the message type's own default instance.
    EXPECT_EQ(&join, &Root::joinRequest());
    EXPECT_EQ(join.number(), 110);
    EXPECT_EQ(join.extendedType(), OMTestEnvelope::descriptor());
    EXPECT_EQ(join.payloadType(), OMTestJoinRequest::descriptor());
    EXPECT_EQ(&join.defaultValue(), &OMTestJoinRequest::defaultInstance());
    EXPECT_EQ(OMGeneratorSharedRoot::sharedNote().extendedType(), OMTestNoteEnvelope::descriptor());
}

TEST(ExtensionRegistry, RegisterAllAddsOnlyTheRootsOwnAndTheRegistryAddsImports) {
    OMExtensionRegistry own;
    Root::registerAllExtensions(own);
    // Six are the root's own. The extension with number 500 belongs to the shared root and is
    // missing here, while the full registry below holds it as the seventh.
    EXPECT_EQ(own.size(), 6u);
    EXPECT_EQ(own.extensionFor(OMTestEnvelope::descriptor(), 110), &Root::joinRequest());
    EXPECT_EQ(own.extensionFor(OMTestErrorEnvelope::descriptor(), 310), &Root::testFailure());
    EXPECT_EQ(own.extensionFor(OMTestNoteEnvelope::descriptor(), 500), nullptr);
    // The lookup goes by envelope type and number together: 110 is registered for OMTestEnvelope,
    // so asking for 110 on the error envelope finds nothing.
    EXPECT_EQ(own.extensionFor(OMTestErrorEnvelope::descriptor(), 110), nullptr);

    const OMExtensionRegistry& registry = Root::extensionRegistry();
    EXPECT_EQ(&registry, &Root::extensionRegistry());
    EXPECT_EQ(registry.size(), 7u);
    EXPECT_EQ(registry.extensionFor(OMTestNoteEnvelope::descriptor(), 500),
              &OMGeneratorSharedRoot::sharedNote());
    EXPECT_EQ(OMGeneratorSharedRoot::extensionRegistry().size(), 1u);
    EXPECT_TRUE(OMExtensionRegistry::empty().isEmpty());
}

// What each registry finds of an envelope whose payload is itself an envelope with a
// payload; whatever it does not find stays unknown and is written back unchanged.
TEST(ExtensionRegistry, DecodingFindsExactlyTheRegisteredPayloads) {
    const std::string bytes = failureBytes("busy");
    struct Case {
        const char* registry;
        OMExtensionRegistry extensions;
        bool findsErrors;
        bool findsFailure;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", OMExtensionRegistry(), false, false});
    cases.push_back({"root's", Root::extensionRegistry(), true, true});
    cases.push_back({"outer only", registryOf({&Root::errorEnvelope()}), true, false});
    // The inner extension is registered, but the outer payload that holds it is not, so decoding
    // never gets as far as the failure and the whole payload stays one unknown field.
    cases.push_back({"inner only", registryOf({&Root::testFailure()}), false, false});
    cases.push_back({"another envelope's", registryOf({&Root::joinNote()}), false, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry);
        platform::Error error;
        auto envelope = OMTestEnvelope::parseFromData(bytes, c.extensions, &error);
        ASSERT_NE(envelope, nullptr) << error.description;
        EXPECT_EQ(envelope->messageId(), 3);
        EXPECT_EQ(envelope->hasExtension(Root::errorEnvelope()), c.findsErrors);
        // This counts the outer envelope's unknown fields only. In the "outer only" case the
        // unread failure is kept inside the error envelope, so the count here is still 0.
        EXPECT_EQ(envelope->unknown_fields().field_count(), c.findsErrors ? 0 : 1);
        // When the payload was not found this reads as an empty error envelope, so the next check
        // holds for the cases without errors too and needs no branch.
        const OMTestErrorEnvelope& errors = envelope->getExtension(Root::errorEnvelope());
        EXPECT_EQ(errors.hasExtension(Root::testFailure()), c.findsFailure);
        if (c.findsFailure) {
            EXPECT_EQ(errors.getExtension(Root::testFailure()).reason(), "busy");
        }
        EXPECT_EQ(hex(envelope->encode()), hex(bytes));
    }
}

TEST(ExtensionRegistry, UnknownPayloadIsWrittenBackAfterTheKnownOnes) {
    const std::string join = sampleJoinRequest(1)->encode();
    // The input is out of order on purpose. Field 1 and payload 110 are known and come out first;
    // 7 and 150 are unknown and follow in ascending number, although 150 arrived before 7.
    const WireBytes input =
        WireBytes().bytes(150, "unknown").bytes(110, join).varint(1, 4).varint(7, 1);
    auto envelope = OMTestEnvelope::parseFromData(input, Root::extensionRegistry());
    ASSERT_NE(envelope, nullptr);
    EXPECT_TRUE(envelope->hasExtension(Root::joinRequest()));
    EXPECT_EQ(hex(envelope->encode()),
              hex(WireBytes().varint(1, 4).bytes(110, join).varint(7, 1).bytes(150, "unknown")));
}

TEST(ExtensionRegistry, PayloadWithAnotherWireTypeStaysUnknown) {
    // The number 110 is registered, but a message payload must be length-delimited and this one is
    // a varint. It is kept as an unknown field, and decoding does not fail.
    auto envelope =
        OMTestEnvelope::parseFromData(WireBytes().varint(110, 1), Root::extensionRegistry());
    ASSERT_NE(envelope, nullptr);
    EXPECT_FALSE(envelope->hasExtension(Root::joinRequest()));
    EXPECT_EQ(envelope->unknown_fields().field_count(), 1);
}

// The runtime beneath merges a payload that arrives twice; no peer sends one.
TEST(ExtensionRegistry, PayloadThatArrivesTwiceIsMerged) {
    // Each half sets something the other lacks: count (10) comes from the first, muted (12) from
    // the second, and the guest ids (7) of both are appended, giving two. Merging envelopes
    // through a builder behaves differently and replaces the payload.
    const WireBytes input = WireBytes()
                                .bytes(110, WireBytes().varint(10, 1).bytes(7, "a"))
                                .bytes(110, WireBytes().varint(12, 1).bytes(7, "b"));
    auto envelope = OMTestEnvelope::parseFromData(input, Root::extensionRegistry());
    ASSERT_NE(envelope, nullptr);
    const OMTestJoinRequest& join = envelope->getExtension(Root::joinRequest());
    EXPECT_EQ(join.count(), 1);
    EXPECT_TRUE(join.muted());
    EXPECT_EQ(join.guestIdsList().size(), 2);
}

TEST(ExtensionRegistry, PayloadsAreWrittenInAscendingNumberAfterTheFields) {
    // The empty request is set first yet written last, because its number is the higher one.
    auto envelope =
        OMTestEnvelope::builder()
            .setExtension(Root::emptyRequest(), OMTestEmptyRequest::builder())
            .setExtension(Root::joinRequest(), *OMTestJoinRequest::builder().setCount(2).build())
            .setMessageId(1)
            .build();
    // 08 01 is field 1. F2 06 is the tag of 110: 110 * 8 + 2 = 882, in seven-bit groups 0x72 and
    // 6. Its two bytes 50 02 are count = 2. C2 07 is 962 = 120 * 8 + 2, followed by length 0.
    EXPECT_EQ(hex(envelope->encode()), "08 01 F2 06 02 50 02 C2 07 00");

    // A null payload pointer does not mean "not set": the extension becomes present with an empty
    // payload, and its tag and a zero length are written.
    auto missing =
        OMTestEnvelope::builder()
            .setMessageId(1)
            .setExtension(Root::emptyRequest(), std::shared_ptr<const OMTestEmptyRequest>())
            .build();
    EXPECT_EQ(hex(missing->encode()), "08 01 C2 07 00");
}

TEST(ExtensionRegistry, BuilderSetsReadsAndClearsPayloads) {
    OMTestEnvelope_Builder builder;
    builder.setExtension(Root::joinRequest(), sampleJoinRequest(1));
    EXPECT_TRUE(builder.hasExtension(Root::joinRequest()));
    EXPECT_EQ(builder.getExtension(Root::joinRequest()).offer().sessionCandidatesList().size(), 1);
    builder.clearExtension(Root::joinRequest());
    EXPECT_FALSE(builder.hasExtension(Root::joinRequest()));

    // The same extension through a plain OMExtensionDescriptor reference, for callers that do not
    // know the payload type at compile time. Both ways must reach the same stored object, hence
    // the comparison of addresses below.
    const OMExtensionDescriptor& generic = Root::joinRequest();
    builder.setExtension(generic, *sampleJoinRequest(2));
    auto envelope = builder.build();
    EXPECT_TRUE(envelope->hasExtension(generic));
    EXPECT_EQ(&envelope->getExtension(generic), &envelope->getExtension(Root::joinRequest()));
    EXPECT_EQ(envelope->getExtension(Root::joinRequest()).offer().sessionCandidatesList().size(),
              2);
    // Reading a payload that is not there gives the payload type's shared default instance.
    EXPECT_EQ(&OMTestEnvelope::defaultInstance().getExtension(Root::joinRequest()),
              &OMTestJoinRequest::defaultInstance());
}

TEST(ExtensionRegistry, FirstExtensionIsThePayloadWhateverItsKind) {
    // An envelope without a payload answers nullptr, so callers have to check before using the
    // result.
    EXPECT_EQ(OMTestEnvelope::builder().setMessageId(1).build()->getFirstExtension(), nullptr);

    auto envelope = OMTestEnvelope::parseFromData(failureBytes("full"), Root::extensionRegistry());
    ASSERT_NE(envelope, nullptr);
    // The payload is fetched without naming an extension, and its type is found out afterwards, by
    // descriptor name or by cast. The same call on the error envelope then gives the inner
    // failure.
    const google::protobuf::Message* payload = envelope->getFirstExtension();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->GetDescriptor()->full_name(), "OMTestErrorEnvelope");
    const auto* errors = dynamic_cast<const OMTestErrorEnvelope*>(payload);
    ASSERT_NE(errors, nullptr);
    const auto* failure = dynamic_cast<const OMTestFailure*>(errors->getFirstExtension());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->reason(), "full");
}

TEST(ExtensionRegistry, MergingAnEnvelopeReplacesItsPayloads) {
    auto first =
        OMTestEnvelope::builder()
            .setExtension(Root::joinRequest(),
                          *OMTestJoinRequest::builder().setCount(1).addGuestIds("a").build())
            .build();
    auto second =
        OMTestEnvelope::builder()
            .setExtension(Root::joinRequest(), *OMTestJoinRequest::builder().setMuted(true).build())
            .build();
    // The second envelope's payload takes the place of the first one's as a whole. Count 1 and
    // guest "a" are gone although the second never mentions them; a merge field by field would
    // have kept both.
    auto merged = OMTestEnvelope::builderWithPrototype(*first).mergeFrom(*second).build();
    const OMTestJoinRequest& join = merged->getExtension(Root::joinRequest());
    EXPECT_TRUE(join.muted());
    EXPECT_FALSE(join.hasCount());
    EXPECT_EQ(join.guestIdsList().size(), 0);
}

TEST(ExtensionRegistryDeathTest, ExtensionOfAnotherEnvelopeStops) {
    const OMExtensionDescriptor& failure = Root::testFailure();
    auto envelope = OMTestEnvelope::builder().build();
    // EXPECT_DEATH runs the statement in a child process, so the envelope here stays usable. The
    // first stop is for an extension that belongs to another envelope type.
    EXPECT_DEATH((void)envelope->hasExtension(failure),
                 "extension 310 of OMTestErrorEnvelope used with OMTestEnvelope");
    OMTestEnvelope_Builder builder;
    // Here the extension fits the envelope, but the payload is of another type than the descriptor
    // names. The check happens at run time because the payload is passed as a general message.
    EXPECT_DEATH(builder.setExtension(Root::joinRequest(), OMTestFailure::defaultInstance()),
                 "extension 110 of OMTestEnvelope carries OMTestJoinRequest, not OMTestFailure");
}

}  // namespace
