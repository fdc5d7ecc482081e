#include "Media/sdp/SdpCandidates.h"
#include "Media/sdp/SdpDescription.h"
#include "Media/sdp/SdpMessage.h"
#include "Media/sdp/SsrcText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SdpDescription, KeepsTypeAndTextAndReadsTheFirstAnnouncedSsrc) {
    struct Case {
        const char* sdp;
        std::uint32_t ssrc;
    };
    for (Case c : {
             Case{"v=0\nm=audio 9\n", 0},
             Case{"", 0},
             Case{"a=ssrc:3735928559 cname:x\n", 3735928559u},   // above 2^31, exactly
             Case{"a=ssrc:0 cname:x\na=ssrc:42 cname:y\n", 42},  // 0 lets the search go on
             Case{"a=ssrc:77\na=ssrc:42 msid:y\n", 42},          // no blank after the number
             Case{"a=ssrc:77", 0},
             Case{"a=ssrc:42 cname:x\r\n", 42},
             Case{"v=0\r\na=ssrc:42 cname:x\r\na=ssrc:43 cname:x\r\n", 42},
             Case{"a=ssrc-group:FID 1 2\na=ssrc:9 c\n", 9},  // group lines are passed over
             Case{"a=ssrc:abc x\na=ssrc:5 x\n", 5},          // not a number: 0, search goes on
             Case{"a=ssrc:12.9 x\n", 12},                    // truncated toward zero
             Case{"a=ssrc:88abc x\n", 88},                   // reading stops at a non-digit
             Case{"a=ssrc:+7 x\n", 7},
             Case{"a=ssrc:-1 x\n", 0xffffffffu},  // the low 32 bits of the integer
             Case{"a=ssrc:4294967338 x\n", 42},   // 2^32 + 42
             // Far beyond 64 bits: saturates, keeps the low 32 bits.
             Case{"a=ssrc:99999999999999999999999999999999999 x\n", 0xffffffffu},
         }) {
        SdpDescription description("Offer", c.sdp);
        EXPECT_EQ(description.ssrc(), c.ssrc) << c.sdp;
        EXPECT_EQ(description.type(), "Offer");  // never normalised
        EXPECT_EQ(description.sdp(), c.sdp);
    }
    // The value ends at the first blank after "ssrc:", so only a caller of its own
    // can hand the reading leading blanks.
    EXPECT_EQ(ombrel::SsrcText::parseValue("  17"), 17u);

    SdpDescription none;
    EXPECT_EQ(none.ssrc(), 0u);
    none.setSsrc(7);
    EXPECT_EQ(none.ssrc(), 7u);
}

TEST(SdpCandidates, ListsPerPeerInOrderAndForgetsAPeer) {
    SdpCandidates store;
    EXPECT_TRUE(store.candidatesForPeer("unknown").empty());
    EXPECT_EQ(store.candidates().count("unknown"), 1u);  // asking leaves an entry

    SdpCandidate first("0", 0, "candidate:1 1 udp 1 127.0.0.1 5000 typ host");
    SdpCandidate second;
    second.setSdpMid("audio");
    second.setSdpMLineIndex(3);
    second.setSdp("candidate:2");
    store.addCandidate(first, "a");
    store.addCandidate(second, "a");
    store.addCandidate(first, "b");
    ASSERT_EQ(store.candidatesForPeer("a"), (std::vector<SdpCandidate>{first, second}));
    EXPECT_EQ(store.candidatesForPeer("a")[1].sdpMLineIndex(), 3);

    // The list is live: a message made from it holds a copy that later additions miss.
    SdpMessage message{SdpDescription("offer", ""), store.candidatesForPeer("a")};
    store.candidatesForPeer("a").push_back(first);
    EXPECT_EQ(message.candidates.size(), 2u);
    EXPECT_EQ(store.candidatesForPeer("a").size(), 3u);

    store.removeCandidatesForPeer("a");
    EXPECT_EQ(store.candidates().count("a"), 0u);
    EXPECT_EQ(store.candidatesForPeer("b").size(), 1u);
}

}  // namespace
