// The streams of one engine that send the same microphone share the encoding of each
// block, over the real codec: each block is encoded once per setting, every stream
// sends the same packets with its own payload type and timestamps, and streams that
// come, go or change their settings leave the others' packets as they were.
#include "api/audio_codecs/opus_audio_encoder_factory.h"
#include "api/make_ref_counted.h"
#include "platform/webrtc/CaptureStamp.h"
#include "platform/webrtc/SharedAudioEncoderFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace ombrel::test {
namespace {

namespace webrtc = platform::webrtc;
using ::webrtc::AudioEncoder;

constexpr std::size_t kBlock = 480;  // 10 ms at 48 kHz, mono
constexpr int kSharedRate = 32000;

const ::webrtc::SdpAudioFormat kOpus{"opus", 48000, 2, {{"minptime", "10"}, {"useinbandfec", "1"}}};

// A voice that changes from block to block, so that no two blocks are alike.
std::vector<std::int16_t> blockOf(std::uint64_t stamp, double gain = 1.0) {
    std::vector<std::int16_t> samples(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i) {
        const double t = double(stamp * kBlock + i) / 48000.0;
        const double v =
            0.3 * std::sin(2 * std::numbers::pi * 220.0 * t) +
            0.2 * std::sin(2 * std::numbers::pi * (500.0 + 40.0 * double(stamp % 7)) * t);
        samples[i] = static_cast<std::int16_t>(gain * 20000.0 * v);
    }
    return samples;
}

// The real codec, counting the blocks it encodes.
class CountingEncoder final : public AudioEncoder {
  public:
    CountingEncoder(std::unique_ptr<AudioEncoder> real, std::atomic<int>& count)
        : real_(std::move(real)), count_(count) {}
    int SampleRateHz() const override { return real_->SampleRateHz(); }
    size_t NumChannels() const override { return real_->NumChannels(); }
    int RtpTimestampRateHz() const override { return real_->RtpTimestampRateHz(); }
    size_t Num10MsFramesInNextPacket() const override { return real_->Num10MsFramesInNextPacket(); }
    size_t Max10MsFramesInAPacket() const override { return real_->Max10MsFramesInAPacket(); }
    int GetTargetBitrate() const override { return real_->GetTargetBitrate(); }
    void Reset() override { real_->Reset(); }
    void OnReceivedTargetAudioBitrate(int bps) override {
        real_->OnReceivedTargetAudioBitrate(bps);
    }
    void OnReceivedOverhead(size_t bytes) override { real_->OnReceivedOverhead(bytes); }
    void OnReceivedUplinkBandwidth(int bps, absl::optional<int64_t> periodMs) override {
        real_->OnReceivedUplinkBandwidth(bps, periodMs);
    }
    absl::optional<std::pair<::webrtc::TimeDelta, ::webrtc::TimeDelta>> GetFrameLengthRange()
        const override {
        return real_->GetFrameLengthRange();
    }

  protected:
    EncodedInfo EncodeImpl(uint32_t rtpTimestamp, rtc::ArrayView<const int16_t> audio,
                           rtc::Buffer* encoded) override {
        ++count_;
        return real_->Encode(rtpTimestamp, audio, encoded);
    }

  private:
    std::unique_ptr<AudioEncoder> real_;
    std::atomic<int>& count_;
};

class CountingCodecs : public ::webrtc::AudioEncoderFactory {
  public:
    std::vector<::webrtc::AudioCodecSpec> GetSupportedEncoders() override {
        return opus_->GetSupportedEncoders();
    }
    absl::optional<::webrtc::AudioCodecInfo> QueryAudioEncoder(
        const ::webrtc::SdpAudioFormat& format) override {
        return opus_->QueryAudioEncoder(format);
    }
    std::unique_ptr<AudioEncoder> MakeAudioEncoder(
        int payloadType, const ::webrtc::SdpAudioFormat& format,
        absl::optional<::webrtc::AudioCodecPairId> pair) override {
        auto real = opus_->MakeAudioEncoder(payloadType, format, pair);
        return real ? std::make_unique<CountingEncoder>(std::move(real), encoded) : nullptr;
    }
    std::atomic<int> encoded{0};

  private:
    rtc::scoped_refptr<::webrtc::AudioEncoderFactory> opus_ =
        ::webrtc::CreateOpusAudioEncoderFactory();
};

struct Packet {
    std::uint32_t timestamp = 0;
    int payloadType = 0;
    std::vector<std::uint8_t> bytes;
};

// One stream as the engine drives it: its own payload type and timestamp base.
struct Stream {
    std::unique_ptr<AudioEncoder> encoder;
    int payloadType = 0;
    std::uint32_t base = 0;
    std::map<std::uint64_t, Packet> packets;  // by the block that completed each

    void feed(std::uint64_t stamp, const std::vector<std::int16_t>& audio,
              std::optional<std::uint64_t> captured) {
        webrtc::CaptureStamp::Scope scope(captured);
        rtc::Buffer out;
        auto info = encoder->Encode(base + std::uint32_t(stamp * kBlock), audio, &out);
        if (info.encoded_bytes > 0) {
            packets[stamp] = {info.encoded_timestamp, info.payload_type,
                              std::vector<std::uint8_t>(out.data(), out.data() + out.size())};
        }
    }
    void feed(std::uint64_t stamp, const std::vector<std::int16_t>& audio) {
        feed(stamp, audio, stamp);
    }
};

class SharedEncoderTest : public ::testing::Test {
  protected:
    Stream stream(int payloadType, std::uint32_t base, int rate = kSharedRate) {
        Stream s{
            factory->MakeAudioEncoder(payloadType, kOpus, absl::nullopt), payloadType, base, {}};
        s.encoder->OnReceivedTargetAudioBitrate(rate);
        return s;
    }
    // What one encoder of its own makes of the blocks from `first` on.
    std::map<std::uint64_t, Packet> alone(std::uint64_t first, std::uint64_t end,
                                          int rate = kSharedRate, double gain = 1.0) {
        Stream s{
            ::webrtc::CreateOpusAudioEncoderFactory()->MakeAudioEncoder(111, kOpus, absl::nullopt),
            111,
            0,
            {}};
        s.encoder->OnReceivedTargetAudioBitrate(rate);
        for (std::uint64_t b = first; b < end; ++b) {
            s.feed(b, blockOf(b, gain), std::nullopt);
        }
        return s.packets;
    }
    static void expectSamePayloads(const Stream& stream,
                                   const std::map<std::uint64_t, Packet>& expected,
                                   std::uint64_t from = 0) {
        for (const auto& [block, packet] : expected) {
            if (block < from) {
                continue;
            }
            SCOPED_TRACE(block);
            auto found = stream.packets.find(block);
            ASSERT_NE(found, stream.packets.end());
            EXPECT_EQ(found->second.bytes, packet.bytes);
        }
    }
    // A 20 ms packet after every second block, each stamped with its first block's time.
    static void expectUnbroken(const Stream& stream, std::uint64_t from, std::uint64_t end) {
        for (std::uint64_t b = from; b < end; ++b) {
            SCOPED_TRACE(b);
            auto found = stream.packets.find(b);
            if (b % 2 == 0) {
                EXPECT_EQ(found, stream.packets.end());
                continue;
            }
            ASSERT_NE(found, stream.packets.end());
            EXPECT_EQ(found->second.timestamp, stream.base + std::uint32_t((b - 1) * kBlock));
            EXPECT_EQ(found->second.payloadType, stream.payloadType);
        }
    }

    rtc::scoped_refptr<CountingCodecs> codecs = rtc::make_ref_counted<CountingCodecs>();
    rtc::scoped_refptr<webrtc::SharedAudioEncoderFactory> factory =
        rtc::make_ref_counted<webrtc::SharedAudioEncoderFactory>(codecs);
};

TEST_F(SharedEncoderTest, StreamsOfOneSettingEncodeEachBlockOnceAndSendTheSamePackets) {
    Stream a = stream(111, 1000);
    Stream b = stream(100, 90000);
    Stream c = stream(120, 4000000000u);          // its timestamps wrap
    EXPECT_EQ(factory->pool()->encodings(), 1u);  // each joined the first at its bit rate
    const int before = codecs->encoded;
    for (std::uint64_t block = 0; block < 40; ++block) {
        // The order the engine's queue runs them in may change from block to block.
        const auto audio = blockOf(block);
        std::vector<Stream*> order = {&a, &b, &c};
        std::rotate(order.begin(), order.begin() + block % 3, order.end());
        for (Stream* s : order) {
            s->feed(block, audio);
        }
    }
    EXPECT_EQ(codecs->encoded - before, 40);
    const auto expected = alone(0, 40);
    for (const Stream* s : {&a, &b, &c}) {
        expectSamePayloads(*s, expected);
        expectUnbroken(*s, 0, 40);
    }
}

TEST_F(SharedEncoderTest, AStreamThatGoesLeavesTheOthersPacketsAsTheyWere) {
    Stream a = stream(111, 0);
    Stream b = stream(111, 7000);
    for (std::uint64_t block = 0; block < 41; ++block) {
        if (block == 21) {
            a.encoder.reset();  // the one that brought every block first, mid-packet
        }
        const auto audio = blockOf(block);
        if (a.encoder) {
            a.feed(block, audio);
        }
        b.feed(block, audio);
    }
    expectSamePayloads(b, alone(0, 41));
    expectUnbroken(b, 0, 41);
}

TEST_F(SharedEncoderTest, AStreamJoiningMidPacketSendsWhatTheOthersSend) {
    Stream a = stream(111, 0);
    for (std::uint64_t block = 0; block < 11; ++block) {
        a.feed(block, blockOf(block));
    }
    Stream late = stream(101, 5000);
    const int before = codecs->encoded;
    for (std::uint64_t block = 11; block < 31; ++block) {
        late.feed(block, blockOf(block));  // now the first with each block
        a.feed(block, blockOf(block));
    }
    EXPECT_EQ(codecs->encoded - before, 20);
    expectSamePayloads(late, alone(0, 31), 11);
    // Its first packet holds block 10, which it never brought: its timestamp lies
    // one block before the stream's first.
    ASSERT_TRUE(late.packets.count(11));
    EXPECT_EQ(late.packets[11].timestamp, late.base + 10 * kBlock);
    expectUnbroken(late, 12, 31);
}

TEST_F(SharedEncoderTest, ANewBitRateGetsAnEncoderOfItsOwnWhileItDiffers) {
    Stream master = stream(111, 0);
    Stream voice = stream(111, 3000);
    int perBlock = 0;
    for (std::uint64_t block = 0; block < 60; ++block) {
        if (block == 21) {
            master.encoder->OnReceivedTargetAudioBitrate(48000);  // mid-packet
            EXPECT_EQ(factory->pool()->encodings(), 2u);
        }
        if (block == 41) {
            master.encoder->OnReceivedTargetAudioBitrate(kSharedRate);
        }
        const int before = codecs->encoded;
        master.feed(block, blockOf(block));
        voice.feed(block, blockOf(block));
        if (block == 30 || block == 50) {
            perBlock = perBlock * 10 + (codecs->encoded - before);
        }
    }
    EXPECT_EQ(perBlock, 21);  // two encoders at 48 kbit/s, one again once it is back
    EXPECT_EQ(factory->pool()->encodings(), 1u);
    // The voice never noticed; the master's packets run on through both changes, the
    // larger ones at the higher rate, and are the voice's again once back.
    expectSamePayloads(voice, alone(0, 60));
    expectUnbroken(master, 0, 60);
    std::size_t shared = 0;
    std::size_t own = 0;
    for (std::uint64_t b = 23; b < 40; b += 2) {
        shared += voice.packets[b].bytes.size();
        own += master.packets[b].bytes.size();
    }
    EXPECT_GT(own, shared * 5 / 4);
    for (std::uint64_t b = 43; b < 60; b += 2) {
        EXPECT_EQ(master.packets[b].bytes, voice.packets[b].bytes) << b;
    }
}

// Bit rates from the link's estimate, less the packets' overhead, as every call's
// streams get them over and over: streams left the same rate share; one left
// another moves out, and each sends what a lone encoder given the same would.
TEST_F(SharedEncoderTest, StreamsThatTheLinksLeaveTheSameRateShare) {
    constexpr std::size_t kOverhead = 40;  // bytes a 20 ms packet
    constexpr int kOverheadBps = kOverhead * 8 * 1000 / 20;
    auto linkRate = [](AudioEncoder& encoder, int bps) {
        encoder.OnReceivedOverhead(kOverhead);
        encoder.OnReceivedUplinkBandwidth(bps, absl::nullopt);
    };
    Stream a = stream(111, 0);
    Stream b = stream(111, 3000);
    Stream lone{
        ::webrtc::CreateOpusAudioEncoderFactory()->MakeAudioEncoder(111, kOpus, absl::nullopt),
        111,
        0,
        {}};
    for (Stream* s : {&a, &b, &lone}) {
        s->encoder->OnReceivedTargetAudioBitrate(kSharedRate);
        linkRate(*s->encoder, 40000 + kOverheadBps);
    }
    EXPECT_EQ(factory->pool()->encodings(), 1u);
    EXPECT_EQ(a.encoder->GetTargetBitrate(), 40000);
    Stream slower = stream(111, 9000);
    linkRate(*slower.encoder, 16000 + kOverheadBps);
    EXPECT_EQ(factory->pool()->encodings(), 2u);
    const int before = codecs->encoded;
    for (std::uint64_t block = 0; block < 30; ++block) {
        for (Stream* s : {&a, &b, &slower}) {
            s->feed(block, blockOf(block));
        }
        lone.feed(block, blockOf(block), std::nullopt);
    }
    EXPECT_EQ(codecs->encoded - before, 60);
    expectSamePayloads(a, lone.packets);
    expectSamePayloads(b, lone.packets);
    expectUnbroken(slower, 0, 30);
    EXPECT_LT(slower.packets[29].bytes.size(), a.packets[29].bytes.size());
}

TEST_F(SharedEncoderTest, AStreamWhoseInputDiffersEncodesItAlone) {
    Stream a = stream(111, 0);
    Stream muted = stream(111, 0);
    for (std::uint64_t block = 0; block < 30; ++block) {
        a.feed(block, blockOf(block));
        // From block 13 on its track is muted: it gets silence, the others the voice.
        muted.feed(block, block < 13 ? blockOf(block) : std::vector<std::int16_t>(kBlock, 0));
    }
    EXPECT_EQ(factory->pool()->encodings(), 2u);
    expectSamePayloads(a, alone(0, 30));
    expectUnbroken(muted, 0, 30);
}

TEST_F(SharedEncoderTest, WithoutCaptureStampsAStreamEncodesAlone) {
    Stream a = stream(111, 0);
    Stream b = stream(111, 0);
    for (std::uint64_t block = 0; block < 20; ++block) {
        a.feed(block, blockOf(block), std::nullopt);
        b.feed(block, blockOf(block), std::nullopt);
    }
    EXPECT_EQ(codecs->encoded, 40);
    const auto expected = alone(0, 20);
    expectSamePayloads(a, expected);
    expectSamePayloads(b, expected);
}

}  // namespace
}  // namespace ombrel::test
