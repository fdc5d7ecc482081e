#pragma once

#include "api/audio_codecs/audio_encoder.h"
#include "platform/webrtc/EncoderSettings.h"
#include "rtc_base/buffer.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform::webrtc {

// One encoder and the blocks it encoded lately, numbered by capture stamp, for the
// streams that share it. The stream that brings a block first has it encoded; the
// others, which bring the same block, take the packet it made. Blocks are encoded in
// stamp order, one after the other, so the encoder's state is that of one stream.
//
// Packets begin at the blocks whose stamp is a whole number of packets: every
// encoding of the same packet length is in step, and a stream can move from one to
// another between any two blocks without a packet cut short or sent twice.
//
// Not thread-safe: the encoder pool's lock guards it.
class SharedEncoding {
  public:
    // How many of the latest blocks are kept: what a stream may trail the first by.
    static constexpr std::size_t kKeptBlocks = 8;

    struct Block {
        std::uint64_t stamp = 0;
        std::vector<std::int16_t> input;
        rtc::Buffer payload;
        ::webrtc::AudioEncoder::EncodedInfo info;
        // How far before this block's own time the packet's timestamp lies, in RTP
        // units: a packet that ends with this block began that much earlier.
        std::uint32_t lag = 0;
        std::vector<std::uint32_t> redundantLags;
    };

    SharedEncoding(std::unique_ptr<::webrtc::AudioEncoder> encoder, EncoderSettings settings);
    SharedEncoding(const SharedEncoding&) = delete;
    SharedEncoding& operator=(const SharedEncoding&) = delete;

    ::webrtc::AudioEncoder& encoder() { return *encoder_; }
    const EncoderSettings& settings() const { return settings_; }
    // Whether it has encoded a block since it was made or reset.
    bool started() const { return started_; }
    void setSettings(const EncoderSettings& settings) { settings_ = settings; }

    // The encoding of block `stamp`: made now when it is new, else the one made when
    // another stream brought it. Null when `audio` is not what that block held, or the
    // block is too old to be kept. A first block, or one after a gap, starts the
    // encoder afresh, led in with the blocks before it that `leadIn` still holds (the
    // encoding a stream comes from), or silence.
    const Block* encode(std::uint64_t stamp, rtc::ArrayView<const std::int16_t> audio,
                        const SharedEncoding* leadIn);
    // The input of a kept block; empty when it is not kept.
    rtc::ArrayView<const std::int16_t> input(std::uint64_t stamp) const;

    // Streams using it, and the losses they report: the encoder protects the worst.
    void join(const void* stream);
    void leave(const void* stream);
    std::size_t members() const { return loss_.size(); }
    void reportLoss(const void* stream, float fraction);
    // Only the encoder's reset, for a stream that encodes alone.
    void reset();

  private:
    void encodeNext(std::uint64_t stamp, rtc::ArrayView<const std::int16_t> audio);
    void startAt(std::uint64_t stamp, const SharedEncoding* leadIn);
    std::uint32_t rtpTimeOf(std::uint64_t stamp) const;
    float worstLoss() const;

    std::unique_ptr<::webrtc::AudioEncoder> encoder_;
    EncoderSettings settings_;
    std::array<Block, kKeptBlocks> blocks_;
    bool started_ = false;
    std::uint64_t next_ = 0;  // the stamp the encoder expects next
    std::vector<std::int16_t> silence_;
    std::map<const void*, float> loss_;
};

}  // namespace platform::webrtc
