// The values and helpers shared by the wire examples of the request payloads.
#pragma once

#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"
#include "tests/protocol/envelope/WireGolden.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace requestgolden {

using wiregolden::countingBytes;
using wiregolden::decoded;
using wiregolden::golden;
using wiregolden::GoldenCase;
using wiregolden::hexFromBytes;
using wiregolden::rewritten;

inline const std::string kConference = countingBytes(0x00);
inline const std::string kUser = countingBytes(0x10);
inline const std::string kPeer = countingBytes(0x20);
inline const std::string kConferenceHex = hexFromBytes(kConference);
inline const std::string kUserHex = hexFromBytes(kUser);
inline const std::string kPeerHex = hexFromBytes(kPeer);
// A single GUID as field 1, the whole of several contact requests.
inline const std::string kContactHex = "0A 10 " + kConferenceHex;

// The description "offer"/"v=0" and the candidate "audio"/0/"c", 12 bytes each.
inline const std::string kDescriptionHex = "0A 05 6F 66 66 65 72 12 03 76 3D 30";
inline const std::string kCandidateHex = "0A 05 61 75 64 69 6F 10 00 1A 01 63";

inline std::shared_ptr<const OMConferenceSessionDescription> offerDescription() {
    return OMConferenceSessionDescription::builder().setType("offer").setSdp("v=0").build();
}

inline std::shared_ptr<const OMConferenceSessionCandidate> audioCandidate() {
    return OMConferenceSessionCandidate::builder()
        .setSdpMid("audio")
        .setSdpMlineIndex(0)
        .setSdp("c")
        .build();
}

inline std::shared_ptr<const OMJoinConferenceRequest_Offer> joinOffer() {
    return OMJoinConferenceRequest_Offer::builder()
        .setSessionDescription(offerDescription())
        .addAllSessionCandidates(std::vector{audioCandidate()})
        .build();
}

inline std::shared_ptr<const OMCreateConferenceOffersRequest_Offer> peerOffer() {
    return OMCreateConferenceOffersRequest_Offer::builder()
        .setToPeerId(kConference)
        .setSessionDescription(offerDescription())
        .addAllSessionCandidates(std::vector{audioCandidate()})
        .build();
}

// An OMRequest carrying `payload` under `extension`, with `messageId` when given.
template <typename Payload>
std::shared_ptr<const OMRequest> inRequest(const OMExtension<OMRequest, Payload>& extension,
                                           std::shared_ptr<const Payload> payload,
                                           std::optional<int32_t> messageId) {
    auto request = OMRequest::builder();
    if (messageId) {
        request.setMessageId(*messageId);
    }
    return request.setExtension(extension, payload).build();
}

template <typename Payload>
GoldenCase contactRequest(std::string name) {
    return golden<Payload>(std::move(name), kContactHex,
                           [] { return Payload::builder().setContactId(kConference).build(); });
}

template <typename Payload>
GoldenCase socialNetworkCodeRequest(std::string name) {
    return golden<Payload>(std::move(name), "0A 02 46 42",
                           [] { return Payload::builder().setSocialNetworkCode("FB").build(); });
}

// Every example: each file of the examples instantiates the test over its families.
class RequestWireGolden : public testing::TestWithParam<GoldenCase> {};

// Runs `families` one after the other into one list.
template <typename... Families>
std::vector<GoldenCase> casesOf(Families... families) {
    std::vector<GoldenCase> all;
    for (auto family : {families...}) {
        for (auto& c : family()) {
            all.push_back(std::move(c));
        }
    }
    return all;
}

}  // namespace requestgolden
