// A join request with an offer and five candidates in its envelope, built, encoded and
// decoded through the generated API and through protoc's classes used bare. The API may
// cost at most a quarter more than the bare classes to encode and to decode.
//
// Building: protoc's classes own their parts, so a payload that is already built is
// copied into its envelope (BuildAndEncode_Api), while a payload's builder handed to the
// envelope's builder gives its message up without a copy (BuildAndEncode_ApiFromBuilder).
#include "GeneratorTest.pb.h"
#include "tests/protocol/generator/TestMessages.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Root = OMGeneratorTestRoot;

constexpr int kCandidates = 5;

const std::string& sdp() {
    static const std::string text = sampleJoinRequest(0)->offer().sessionDescription().sdp();
    return text;
}

std::string candidate(int i) {
    return "candidate:" + std::to_string(1000 + i) + " 1 udp 2122260223 127.0.0.1 " +
           std::to_string(50000 + i) + " typ host generation 0 network-id 1";
}

// As the request builder makes it: each message from its builder, the built payload
// then set on its envelope (a copy), or its builder handed over (no copy).
std::shared_ptr<const OMTestEnvelope> buildWithApi(int32_t messageId,
                                                   bool handOverBuilder = false) {
    OMTestJoinRequest_Offer_Builder offer;
    offer.setSessionDescriptionBuilder(
        OMTestSessionDescription::builder().setType("offer").setSdp(sdp()));
    for (int i = 0; i < kCandidates; ++i) {
        offer.addSessionCandidates(
            OMTestSessionCandidate::builder().setSdpMid("0").setSdpMLineIndex(0).setCandidate(
                candidate(i)));
    }
    OMTestJoinRequest_Builder join;
    join.setConferenceId(std::string(16, '\x11'))
        .setSecurityToken("token-0123456789")
        .setUserId(std::string(16, '\x22'))
        .setOfferBuilder(offer)
        .setDeviceType(OMTestJoinRequest_DeviceType_DEVICE_TYPE_DESKTOP);
    OMTestEnvelope_Builder envelope;
    envelope.setMessageId(messageId);
    if (handOverBuilder) {
        envelope.setExtension(Root::joinRequest(), join);
    } else {
        envelope.setExtension(Root::joinRequest(), join.build());
    }
    return envelope.build();
}

void buildBare(OMTestEnvelope& envelope, int32_t messageId) {
    envelope.set_message_id(messageId);
    OMTestJoinRequest* join = envelope.MutableExtension(OMGeneratorTestRoot::join_request);
    join->set_conference_id(std::string(16, '\x11'));
    join->set_security_token("token-0123456789");
    join->set_user_id(std::string(16, '\x22'));
    OMTestJoinRequest_Offer* offer = join->mutable_offer();
    offer->mutable_session_description()->set_type("offer");
    offer->mutable_session_description()->set_sdp(sdp());
    for (int i = 0; i < kCandidates; ++i) {
        OMTestSessionCandidate* c = offer->add_session_candidates();
        c->set_sdp_mid("0");
        c->set_sdp_m_line_index(0);
        c->set_candidate(candidate(i));
    }
    join->set_device_type(OMTestJoinRequest_DeviceType_DEVICE_TYPE_DESKTOP);
}

void BM_BuildAndEncode_Api(benchmark::State& state) {
    int32_t id = 0;
    for (auto _ : state) {
        std::string frame = buildWithApi(++id)->encodeDelimited();
        benchmark::DoNotOptimize(frame);
    }
}

void BM_BuildAndEncode_ApiFromBuilder(benchmark::State& state) {
    int32_t id = 0;
    for (auto _ : state) {
        std::string frame = buildWithApi(++id, true)->encodeDelimited();
        benchmark::DoNotOptimize(frame);
    }
}

void BM_BuildAndEncode_Bare(benchmark::State& state) {
    int32_t id = 0;
    for (auto _ : state) {
        auto envelope = std::make_shared<OMTestEnvelope>();
        buildBare(*envelope, ++id);
        std::string frame;
        google::protobuf::io::StringOutputStream output(&frame);
        google::protobuf::io::CodedOutputStream coded(&output);
        coded.WriteVarint32(static_cast<uint32_t>(envelope->ByteSizeLong()));
        envelope->SerializeWithCachedSizes(&coded);
        coded.Trim();
        benchmark::DoNotOptimize(frame);
    }
}

void BM_Encode_Api(benchmark::State& state) {
    auto envelope = buildWithApi(1);
    for (auto _ : state) {
        std::string bytes = envelope->encode();
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Encode_Bare(benchmark::State& state) {
    OMTestEnvelope envelope;
    buildBare(envelope, 1);
    for (auto _ : state) {
        std::string bytes = envelope.SerializeAsString();
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_Decode_Api(benchmark::State& state) {
    const std::string bytes = buildWithApi(1)->encode();
    const OMExtensionRegistry& registry = Root::extensionRegistry();
    for (auto _ : state) {
        auto envelope = OMTestEnvelope::parseFromData(bytes, registry);
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

void BM_Decode_Bare(benchmark::State& state) {
    const std::string bytes = buildWithApi(1)->encode();
    for (auto _ : state) {
        auto envelope = std::make_shared<OMTestEnvelope>();
        bool ok = envelope->ParseFromString(bytes);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(envelope);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// On a shared machine the fastest repetition is the truest.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

}  // namespace

BENCHMARK(BM_BuildAndEncode_Api)->ComputeStatistics("min", fastest);
BENCHMARK(BM_BuildAndEncode_Bare)->ComputeStatistics("min", fastest);
BENCHMARK(BM_BuildAndEncode_ApiFromBuilder)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Encode_Api)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Encode_Bare)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Decode_Api)->ComputeStatistics("min", fastest);
BENCHMARK(BM_Decode_Bare)->ComputeStatistics("min", fastest);
