/*
 * Supplies tests with a realistic join request whose content depends on the candidate count alone,
 * so equal counts give equal messages. The offer is built first, with its candidates added one by
 * one, and then handed to the request's builder, which returns the finished shared message.
 */
#pragma once

#include "GeneratorTest.pb.h"

#include <memory>
#include <string>

// A join request as the client sends one: conference, token, user, an offer with its
// session description and `candidates` candidates.
inline std::shared_ptr<const OMTestJoinRequest> sampleJoinRequest(int candidates = 5) {
    OMTestJoinRequest_Offer_Builder offer;
    offer.setSessionDescriptionBuilder(OMTestSessionDescription::builder().setType("offer").setSdp(
        "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n"
        "a=group:BUNDLE 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\nc=IN IP4 0.0.0.0\r\n"
        "a=rtcp:9 IN IP4 0.0.0.0\r\na=ice-ufrag:khLS\r\na=ice-pwd:cxLzteJaJBou3DspNaPsJhlQ\r\n"
        "a=fingerprint:sha-256 FA:14:42:3B:C7:97:1B:E8:AE:0C:2E:8B:8B:2E:10:6B:71:C4:6A:1E"
        "\r\na=setup:actpass\r\na=mid:0\r\na=sendrecv\r\na=rtcp-mux\r\n"
        "a=rtpmap:111 opus/48000/2\r\na=fmtp:111 minptime=10;useinbandfec=1\r\n"));
    // The index goes into two numbers so that no two candidates are alike: the first has 1000 and
    // 50000, the fifth 1004 and 50004. A count of zero or less leaves the offer without
    // candidates.
    for (int i = 0; i < candidates; ++i) {
        offer.addSessionCandidates(
            OMTestSessionCandidate::builder().setSdpMid("0").setSdpMLineIndex(0).setCandidate(
                "candidate:" + std::to_string(1000 + i) + " 1 udp 2122260223 127.0.0.1 " +
                std::to_string(50000 + i) + " typ host generation 0 network-id 1"));
    }
    return OMTestJoinRequest::builder()
        .setConferenceId(std::string(16, '\x11'))
        .setSecurityToken("token-0123456789")
        .setUserId(std::string(16, '\x22'))
        .setOfferBuilder(offer)
        .setDeviceType(OMTestJoinRequest_DeviceType_DEVICE_TYPE_DESKTOP)
        .build();
}
