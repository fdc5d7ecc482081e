/*
 * Connects two peers in one process by an offer and an answer, then checks the negotiated
 * descriptions, the channel that carries the remote stream, and the audio, levels and settings of
 * the voice engine. The connection is made once and shared, so a change made by one test is seen
 * by the next; the tests that mute the microphone or stop playout switch it back on themselves.
 * Most tests find their channel by the SSRC in the other side's description, and those that judge
 * sound first pull that channel until audio arrives.
 */
#include "platform/log/Log.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/webrtc/TestPeer.h"

#include <gtest/gtest.h>

#include <memory>

namespace ombrel::test {
namespace {

namespace webrtc = platform::webrtc;

constexpr double kRate = 48000.0;
constexpr std::size_t kHalfSecond = 24000;

// Two peers in one process, each over its own virtual device, connected once for
// the whole suite: A sends 440 Hz, B sends 1 kHz.
class ConnectedPeers : public testing::Test {
  protected:
    // The order is that of the handshake: B can answer only once it has applied A's offer, and A
    // applies the answer last. Each side is told which SSRC to expect before it applies the
    // description that announces it.
    static void SetUpTestSuite() {
        platform::log::setDefaultSinksEnabled(false);
        a_ = std::make_unique<TestPeer>(440.0);
        b_ = std::make_unique<TestPeer>(1000.0);
        offer_ = a_->createOffer();
        b_->expectRemoteSsrc(firstSsrc(offer_.description.sdp));
        b_->applyRemote(offer_);
        answer_ = b_->createAnswer();
        a_->expectRemoteSsrc(firstSsrc(answer_.description.sdp));
        a_->applyRemote(answer_);
    }
    // The peers are static and would otherwise live until the program exits. They go before the
    // default log sinks come back, so their shutdown is still logged under the suite's setting.
    static void TearDownTestSuite() {
        a_.reset();
        b_.reset();
        platform::log::setDefaultSinksEnabled(true);
    }

    // The channel of the other side's stream, found by the SSRC its description announced.
    static int channelOf(TestPeer& peer, const TestPeer::Offer& remote) {
        // The lookup's return code is not needed: -1 stays the mark of a channel that was not
        // found, and callers test for it.
        int channel = -1;
        peer.voice().rtp_rtcp()->FindChannelFromSsrc(firstSsrc(remote.description.sdp),
                                                     webrtc::kSsrcReceiving, channel);
        return channel;
    }

    // Pulls the other side's channel until its audio comes through, however long the
    // handshake takes on a loaded machine.
    static bool hear(TestPeer& listener, const TestPeer::Offer& remote) {
        int channel = channelOf(listener, remote);
        listener.transport->pull(channel);
        // Without a channel this fails at once instead of waiting out the 60 seconds.
        return channel >= 0 && listener.transport->waitForSound(60s);
    }

    static std::unique_ptr<TestPeer> a_;
    static std::unique_ptr<TestPeer> b_;
    static TestPeer::Offer offer_;
    static TestPeer::Offer answer_;
};

std::unique_ptr<TestPeer> ConnectedPeers::a_;
std::unique_ptr<TestPeer> ConnectedPeers::b_;
TestPeer::Offer ConnectedPeers::offer_;
TestPeer::Offer ConnectedPeers::answer_;

TEST_F(ConnectedPeers, NegotiateDtlsSrtpOverLoopbackWithoutStun) {
    for (const auto* side : {&offer_, &answer_}) {
        EXPECT_NE(side->description.sdp.find("UDP/TLS/RTP/SAVPF"), std::string::npos);
        EXPECT_NE(side->description.sdp.find("a=fingerprint:"), std::string::npos);
        EXPECT_NE(side->description.sdp.find("opus/48000"), std::string::npos);
        ASSERT_FALSE(side->candidates.empty());
        for (const auto& candidate : side->candidates) {
            // The spaces make the address match as a whole field, so a longer IPv6 address that
            // merely ends in the same characters does not count as loopback.
            bool loopback = candidate.sdp.find(" 127.0.0.1 ") != std::string::npos ||
                            candidate.sdp.find(" ::1 ") != std::string::npos;
            EXPECT_TRUE(loopback) << candidate.sdp;
            // A server-reflexive candidate is one learned from a STUN server, so none may appear.
            EXPECT_EQ(candidate.sdp.find("srflx"), std::string::npos) << candidate.sdp;
        }
    }
    EXPECT_EQ(offer_.description.type, "offer");
    EXPECT_EQ(answer_.description.type, "answer");
    EXPECT_TRUE(a_->waitForConnected(30s));
    EXPECT_TRUE(b_->waitForConnected(30s));
}

TEST_F(ConnectedPeers, SsrcOfTheOfferFindsTheRemoteChannelWhenTheStreamArrives) {
    // Streams arrive asynchronously, so both must be there before the channels found on their
    // arrival can be compared with a lookup made now.
    ASSERT_TRUE(b_->waitForStream(30s));
    ASSERT_TRUE(a_->waitForStream(30s));
    int channelAtB = channelOf(*b_, offer_);
    EXPECT_GE(channelAtB, 0);
    EXPECT_EQ(b_->channelFoundOnAddStream(), channelAtB);
    EXPECT_GE(channelOf(*a_, answer_), 0);
    EXPECT_EQ(a_->channelFoundOnAddStream(), channelOf(*a_, answer_));

    std::uint32_t ssrc = 0;
    EXPECT_EQ(b_->voice().rtp_rtcp()->GetRemoteSSRC(channelAtB, ssrc), 0);
    EXPECT_EQ(ssrc, firstSsrc(offer_.description.sdp));

    // Starts at a value other than -1, so the last check proves that a failed lookup overwrites
    // it.
    int unknown = 7;
    EXPECT_EQ(b_->voice().rtp_rtcp()->FindChannelFromSsrc(12345, webrtc::kSsrcReceiving, unknown),
              -1);
    EXPECT_EQ(unknown, -1);
}

TEST_F(ConnectedPeers, EachSideHearsTheOthersToneInThePulledFrames) {
    struct Case {
        TestPeer* listener;
        const TestPeer::Offer* remote;
        double expected;
        double other;
    };
    // The unwanted tone is the one the listener sends itself: B must hear 440 Hz and not its own
    // 1000 Hz, and A the reverse.
    for (const Case& c :
         {Case{b_.get(), &offer_, 440.0, 1000.0}, Case{a_.get(), &answer_, 1000.0, 440.0}}) {
        ASSERT_TRUE(hear(*c.listener, *c.remote)) << "nothing heard of " << c.expected << " Hz";
        // Half a second to let the jitter buffer settle, then half a second to judge.
        auto pulled = c.listener->transport->waitForPulled(
            c.listener->transport->pulledCount() + kHalfSecond, kHalfSecond, 15s);
        ASSERT_TRUE(pulled) << "no audio pulled for " << c.expected << " Hz";
        double wanted = goertzelPower(*pulled, c.expected, kRate);
        double unwanted = goertzelPower(*pulled, c.other, kRate);
        EXPECT_GT(wanted, 0.001) << c.expected << " Hz";  // the tone is sent at 0.3 of full scale
        // A factor of 100 in power is 20 dB, so neither broad noise nor the listener's own tone
        // coming back can pass for the other side's.
        EXPECT_GT(wanted, 100.0 * unwanted) << c.expected << " Hz";
    }
}

TEST_F(ConnectedPeers, LevelsAreMeasuredOnTheEnginesFrames) {
    int channel = channelOf(*b_, offer_);
    ASSERT_TRUE(hear(*b_, offer_));
    // Counting from the present position, one more second (2 * 24000 samples) has to be pulled
    // before the level is read.
    ASSERT_TRUE(b_->transport->waitForPulled(b_->transport->pulledCount(), 2 * kHalfSecond, 15s));
    unsigned int output = 0;
    EXPECT_EQ(b_->voice().volume_control()->GetSpeechOutputLevelFullRange(channel, output), 0);
    EXPECT_GT(output, 3000u);
    unsigned int all = 0;
    EXPECT_EQ(b_->voice().volume_control()->GetSpeechOutputLevelFullRange(-1, all), 0);
    EXPECT_GT(all, 3000u);  // every channel pulled counts
    unsigned int input = 0;
    EXPECT_EQ(a_->voice().volume_control()->GetSpeechInputLevelFullRange(input), 0);
    // The level is a peak: 0.3 of full scale is about 9830, and the tolerance of about 1638 lets
    // 8192 to 11468 pass. The RMS of the same sine, about 6951, would fail.
    EXPECT_NEAR(input, 0.3 * 32767, 0.05 * 32767);
    EXPECT_EQ(b_->voice().volume_control()->GetSpeechOutputLevelFullRange(999, output), -1);
}

TEST_F(ConnectedPeers, MutedMicrophoneSendsSilence) {
    // Sound must be heard before muting, or a connection that is not up yet would pass as silence.
    ASSERT_TRUE(hear(*b_, offer_));
    ASSERT_EQ(a_->voice().volume_control()->SetInputMute(-1, true), 0);
    bool muted = false;
    EXPECT_EQ(a_->voice().volume_control()->GetInputMute(-1, muted), 0);
    EXPECT_TRUE(muted);
    // Whatever was on the way plays out first; then silence.
    auto pulled = b_->transport->waitForPulled(b_->transport->pulledCount() + 2 * kHalfSecond,
                                               kHalfSecond, 15s);
    // Unmuted before the result is judged: a failing ASSERT returns from the test and would leave
    // A silent for the tests that follow.
    ASSERT_EQ(a_->voice().volume_control()->SetInputMute(-1, false), 0);
    ASSERT_TRUE(pulled);
    EXPECT_LT(goertzelPower(*pulled, 440.0, kRate), 1e-6);
    // A single channel is refused here, while -1 was accepted above.
    EXPECT_EQ(a_->voice().volume_control()->SetInputMute(0, true), -1);
}

TEST_F(ConnectedPeers, StoppedPlayoutHandsOutNoFrames) {
    ASSERT_TRUE(hear(*b_, offer_));
    int channel = channelOf(*b_, offer_);
    auto* media = b_->voice().external_media();
    webrtc::AudioFrame frame;
    // Playout and receiving are stopped one at a time, since either alone must make the frame
    // request fail. Playout is started again before receiving stops, so the second failure can
    // only come from the latter, and both run again at the end for the other tests.
    ASSERT_EQ(b_->voice().base()->StopPlayout(channel), 0);
    EXPECT_EQ(media->GetAudioFrame(channel, 48000, &frame), -1);
    ASSERT_EQ(b_->voice().base()->StartPlayout(channel), 0);
    ASSERT_EQ(b_->voice().base()->StopReceive(channel), 0);
    EXPECT_EQ(media->GetAudioFrame(channel, 48000, &frame), -1);
    ASSERT_EQ(b_->voice().base()->StartReceive(channel), 0);
    EXPECT_EQ(media->GetAudioFrame(channel, 16000, &frame), 0);
    // A frame holds 10 ms at the rate asked for, and 16000 / 100 is 160.
    EXPECT_EQ(frame.samples_per_channel_, 160u);
    EXPECT_EQ(b_->voice().base()->StopPlayout(4711), -1);
}

TEST_F(ConnectedPeers, SendCodecGoesToTheRtpSender) {
    int channel = channelOf(*a_, answer_);
    auto* codec = a_->voice().codec();
    webrtc::CodecInst opus;
    ASSERT_EQ(codec->GetCodec(0, opus), 0);
    EXPECT_STREQ(opus.plname, "opus");
    EXPECT_EQ(opus.pltype, 111);

    struct Case {
        const char* name;
        int frequency;
        // Counted in samples at `frequency`: 960 at 48000 is 20 ms, and 480 at 16000 is 30 ms.
        int packetSize;
        int rate;
        int result;
    };
    const Case cases[] = {
        {"opus", 48000, 960, 24000, 0},  {"opus", 48000, 960, 48000, 0},
        {"isac", 16000, 480, 32000, -1},  // not negotiated
        {"opus", 48000, 480, 24000, -1},  // 10 ms packets
        {"opus", 48000, 960, -1, -1},     // a bad quality's bit rate
    };
    for (const Case& c : cases) {
        // Fields that a case does not name, such as the payload type, keep the values of the
        // engine's own Opus entry.
        webrtc::CodecInst inst = opus;
        std::snprintf(inst.plname, sizeof inst.plname, "%s", c.name);
        inst.plfreq = c.frequency;
        inst.pacsize = c.packetSize;
        inst.rate = c.rate;
        EXPECT_EQ(codec->SetSendCodec(channel, inst), c.result) << c.name << " " << c.rate;
        // An accepted rate must also read back, which shows that the second Opus case really
        // replaced the first.
        if (c.result == 0) {
            webrtc::CodecInst current;
            ASSERT_EQ(codec->GetSendCodec(channel, current), 0);
            EXPECT_EQ(current.rate, c.rate);
        }
    }
    EXPECT_EQ(codec->SetSendCodec(4711, opus), -1);
    EXPECT_EQ(a_->voice().base()->StartSend(channel), 0);
}

TEST_F(ConnectedPeers, RtcpWishIsKeptForKnownChannels) {
    int channel = channelOf(*a_, answer_);
    auto* rtp = a_->voice().rtp_rtcp();
    EXPECT_EQ(rtp->SetRTCPStatus(channel, false), 0);
    // Starts as true, so a getter that wrote nothing would fail the check.
    bool enabled = true;
    EXPECT_EQ(rtp->GetRTCPStatus(channel, enabled), 0);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(rtp->SetRTCPStatus(4711, false), -1);
}

}  // namespace
}  // namespace ombrel::test
