#include "GeneratorTest.pb.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<const OMTestJoinRequest> sampleJoinRequest() {
    auto offer = OMTestJoinRequest_Offer::builder()
                     .setSessionDescription(
                         OMTestSessionDescription::builder().setType("offer").setSdp("v=0").build())
                     .addSessionCandidates(
                         OMTestSessionCandidate::builder().setCandidate("candidate:1").build())
                     .build();
    return OMTestJoinRequest::builder()
        .setConferenceId("conference")
        .setOffer(offer)
        .setDeviceType(OMTestJoinRequest_DeviceType_DEVICE_TYPE_DESKTOP)
        .build();
}

TEST(MessageApi, BuildsAndReadsFieldsThroughTheCamelCaseAccessors) {
    auto request = sampleJoinRequest();
    EXPECT_TRUE(request->hasConferenceId());
    EXPECT_EQ(request->conferenceId(), "conference");
    EXPECT_FALSE(request->hasUserId());
    EXPECT_EQ(request->offer().sessionDescription().sdp(), "v=0");
    ASSERT_EQ(request->offer().sessionCandidatesList().size(), 1);
    EXPECT_EQ(request->offer().sessionCandidatesAtIndex(0).candidate(), "candidate:1");
    EXPECT_EQ(request->deviceType(), OMTestJoinRequest_DeviceType_DEVICE_TYPE_DESKTOP);
}

TEST(MessageApi, EnvelopeCarriesAPayloadFoundOnlyThroughARegistry) {
    auto envelope = OMTestEnvelope::builder()
                        .setMessageId(7)
                        .setExtension(OMGeneratorTestRoot::joinRequest(), sampleJoinRequest())
                        .build();
    const std::string bytes = envelope->encode();

    auto withRegistry =
        OMTestEnvelope::parseFromData(bytes, OMGeneratorTestRoot::extensionRegistry());
    ASSERT_NE(withRegistry, nullptr);
    EXPECT_TRUE(withRegistry->hasExtension(OMGeneratorTestRoot::joinRequest()));
    EXPECT_EQ(withRegistry->getExtension(OMGeneratorTestRoot::joinRequest()).conferenceId(),
              "conference");
    EXPECT_EQ(withRegistry->getFirstExtension(),
              &withRegistry->getExtension(OMGeneratorTestRoot::joinRequest()));

    auto withoutRegistry = OMTestEnvelope::parseFromData(bytes);
    ASSERT_NE(withoutRegistry, nullptr);
    EXPECT_FALSE(withoutRegistry->hasExtension(OMGeneratorTestRoot::joinRequest()));
    EXPECT_EQ(withoutRegistry->getFirstExtension(), nullptr);
    EXPECT_EQ(withoutRegistry->unknown_fields().field_count(), 1);
    EXPECT_EQ(withoutRegistry->encode(), bytes);
}

TEST(MessageApi, MalformedInputGivesNoMessageAndAnError) {
    platform::Error error;
    auto message = OMTestJoinRequest::parseFromData(std::string("\x0a\x05"
                                                                "ab",
                                                                4),
                                                    &error);
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(error.domain, OMMessageSupport::kParseErrorDomain);
}

}  // namespace
