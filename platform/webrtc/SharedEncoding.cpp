/*
 * Runs one encoder and keeps its latest blocks in a ring indexed by stamp modulo the ring's size.
 * A block already made is answered from the ring; a new one goes through encodeNext, after startAt
 * when it is the first or follows a gap. started_ and next_ tell these cases apart, so both must
 * change in step with the encoder.
 */
#include "platform/webrtc/SharedEncoding.h"

#include <algorithm>

namespace platform::webrtc {
namespace {

// Room for the largest packet the codec makes, so that encoding never allocates.
constexpr std::size_t kPayloadCapacity = 1500;

}  // namespace

SharedEncoding::SharedEncoding(std::unique_ptr<::webrtc::AudioEncoder> encoder,
                               EncoderSettings settings)
    : encoder_(std::move(encoder)), settings_(std::move(settings)) {
    // Samples in 10 ms over all channels: 2 channels at 48000 Hz give 960.
    const auto samples =
        encoder_->NumChannels() * static_cast<std::size_t>(encoder_->SampleRateHz()) / 100;
    silence_.assign(samples, 0);
    for (Block& block : blocks_) {
        block.input.reserve(samples);
        block.payload.EnsureCapacity(kPayloadCapacity);
    }
}

// At an RTP rate of 48000, stamp 3 becomes 1440. The cast wraps as RTP timestamps do.
std::uint32_t SharedEncoding::rtpTimeOf(std::uint64_t stamp) const {
    return static_cast<std::uint32_t>(
        stamp * static_cast<std::uint64_t>(encoder_->RtpTimestampRateHz() / 100));
}

rtc::ArrayView<const std::int16_t> SharedEncoding::input(std::uint64_t stamp) const {
    const Block& block = blocks_[stamp % kKeptBlocks];
    // With next_ at 20, stamps 12 to 19 can be kept. The last test rejects slots that a gap left
    // with older blocks.
    if (!started_ || stamp >= next_ || next_ - stamp > kKeptBlocks || block.stamp != stamp) {
        return {};
    }
    return block.input;
}

const SharedEncoding::Block* SharedEncoding::encode(std::uint64_t stamp,
                                                    rtc::ArrayView<const std::int16_t> audio,
                                                    const SharedEncoding* leadIn) {
    if (started_ && stamp < next_) {
        // Empty for a block no longer kept, so real audio fails the size comparison.
        const auto kept = input(stamp);
        if (kept.size() != audio.size() || !std::equal(kept.begin(), kept.end(), audio.begin())) {
            return nullptr;
        }
        return &blocks_[stamp % kKeptBlocks];
    }
    if (!started_ || stamp != next_) {
        startAt(stamp, leadIn);
    }
    encodeNext(stamp, audio);
    return &blocks_[stamp % kKeptBlocks];
}

void SharedEncoding::startAt(std::uint64_t stamp, const SharedEncoding* leadIn) {
    if (started_) {
        encoder_->Reset();  // what it holds belongs before the gap
    }
    started_ = true;
    // At least 1, so the modulo below cannot divide by zero. With two blocks per packet, stamp 7
    // first feeds block 6, while stamp 8 needs no lead-in.
    const auto frames = std::max<std::uint64_t>(
        1, static_cast<std::uint64_t>(encoder_->Num10MsFramesInNextPacket()));
    for (std::uint64_t s = stamp - stamp % frames; s < stamp; ++s) {
        auto lead = leadIn != nullptr ? leadIn->input(s) : rtc::ArrayView<const std::int16_t>();
        encodeNext(s, lead.size() == silence_.size()
                          ? lead
                          : rtc::ArrayView<const std::int16_t>(silence_));
    }
    // Needed when the loop had nothing to feed.
    next_ = stamp;
}

void SharedEncoding::encodeNext(std::uint64_t stamp, rtc::ArrayView<const std::int16_t> audio) {
    Block& block = blocks_[stamp % kKeptBlocks];
    block.stamp = stamp;
    block.input.assign(audio.begin(), audio.end());
    // Emptied first because Encode appends; the reserved capacity remains.
    block.payload.SetSize(0);
    const std::uint32_t time = rtpTimeOf(stamp);
    block.info = encoder_->Encode(time, audio, &block.payload);
    block.lag = time - block.info.encoded_timestamp;
    block.redundantLags.clear();
    for (const auto& leaf : block.info.redundant) {
        block.redundantLags.push_back(time - leaf.encoded_timestamp);
    }
    next_ = stamp + 1;
}

// A stream counts as lossless until it reports.
void SharedEncoding::join(const void* stream) {
    loss_.emplace(stream, 0.0f);
}

void SharedEncoding::leave(const void* stream) {
    loss_.erase(stream);
}

float SharedEncoding::worstLoss() const {
    float worst = 0.0f;
    for (const auto& [stream, fraction] : loss_) {
        worst = std::max(worst, fraction);
    }
    return worst;
}

// With reports of 0.02 and 0.10, the encoder is told 0.10.
void SharedEncoding::reportLoss(const void* stream, float fraction) {
    loss_[stream] = fraction;
    encoder_->OnReceivedUplinkPacketLossFraction(worstLoss());
}

// Clearing started_ hides the kept blocks from input() and makes the next block start afresh.
void SharedEncoding::reset() {
    encoder_->Reset();
    started_ = false;
}

}  // namespace platform::webrtc
