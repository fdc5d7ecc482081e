#pragma once

#include "api/audio_codecs/audio_encoder.h"
#include "platform/webrtc/EncoderPool.h"

#include <memory>
#include <optional>

namespace platform::webrtc {

// One sending stream's encoder, as the engine sees it: its own payload type, its own
// RTP timestamps and the settings the engine gives it, over an encoding that every
// stream of the same settings shares (EncoderPool). A stream that is given other
// settings (a new bit rate) moves to an encoding of those, made for it if none has
// them, and back when they match again; one whose input is not the others' encodes
// alone. Blocks are told apart by their capture stamp; without one the stream
// encodes alone as well.
//
// Bit rates from the link's estimate come to every stream of a call, over and over;
// without a network adaptor the codec only takes the rate they leave once the
// packets' overhead is paid. A probe, an encoder of the stream's own that is given
// every setting and never encodes, works that rate out, and the stream goes on as if
// it had been given that rate: streams whose links leave the same rate share.
class SharedAudioEncoder final : public ::webrtc::AudioEncoder {
  public:
    // Null when the codecs cannot make `format`.
    static std::unique_ptr<SharedAudioEncoder> Create(
        std::shared_ptr<EncoderPool> pool, int payloadType, const ::webrtc::SdpAudioFormat& format,
        absl::optional<::webrtc::AudioCodecPairId> codecPairId);
    ~SharedAudioEncoder() override;

    int SampleRateHz() const override;
    size_t NumChannels() const override;
    int RtpTimestampRateHz() const override;
    size_t Num10MsFramesInNextPacket() const override;
    size_t Max10MsFramesInAPacket() const override;
    int GetTargetBitrate() const override;
    void Reset() override;
    bool SetFec(bool enable) override;
    bool SetDtx(bool enable) override;
    bool GetDtx() const override;
    bool SetApplication(Application application) override;
    void SetMaxPlaybackRate(int frequencyHz) override;
    void SetTargetBitrate(int targetBps) override;
    bool EnableAudioNetworkAdaptor(const std::string& config,
                                   ::webrtc::RtcEventLog* eventLog) override;
    void DisableAudioNetworkAdaptor() override;
    void OnReceivedUplinkPacketLossFraction(float fraction) override;
    void OnReceivedTargetAudioBitrate(int targetBps) override;
    void OnReceivedUplinkBandwidth(int targetBps, absl::optional<int64_t> bwePeriodMs) override;
    void OnReceivedUplinkAllocation(::webrtc::BitrateAllocationUpdate update) override;
    void OnReceivedRtt(int rttMs) override;
    void OnReceivedOverhead(size_t overheadBytesPerPacket) override;
    void SetReceiverFrameLengthRange(int minMs, int maxMs) override;
    ::webrtc::ANAStats GetANAStats() const override;
    absl::optional<std::pair<::webrtc::TimeDelta, ::webrtc::TimeDelta>> GetFrameLengthRange()
        const override;

  protected:
    EncodedInfo EncodeImpl(uint32_t rtpTimestamp, rtc::ArrayView<const int16_t> audio,
                           rtc::Buffer* encoded) override;

  private:
    SharedAudioEncoder(std::shared_ptr<EncoderPool> pool, int payloadType,
                       absl::optional<::webrtc::AudioCodecPairId> codecPairId,
                       EncoderSettings settings);
    // Changes the settings, then gives the encoding its new one: in place when this
    // stream is alone in it, else by moving to an encoding of the new settings.
    template <typename Change>
    ::webrtc::AudioEncoder& changeSettings(Change change);
    void moveTo(std::shared_ptr<SharedEncoding> encoding);
    // What the encoding's encoder answers, under the pool's lock.
    template <typename Question>
    auto ask(Question question) const;
    void encodeAlone();
    // Gives the probe what the stream was given.
    template <typename Call>
    void tellProbe(Call call);
    // A bit rate from the link's estimate, given to the probe: false when the stream
    // has a network adaptor, which takes such rates its own way.
    template <typename Call>
    bool takeLinkRate(Call call);

    const std::shared_ptr<EncoderPool> pool_;
    const int payloadType_;
    const absl::optional<::webrtc::AudioCodecPairId> codecPairId_;
    EncoderSettings settings_;
    std::shared_ptr<SharedEncoding> encoding_;
    // The encoding this stream left, until the first block in the new one: it holds
    // the blocks that lead into it.
    std::shared_ptr<SharedEncoding> previous_;
    std::optional<std::uint64_t> lastStamp_;
    std::unique_ptr<::webrtc::AudioEncoder> probe_;
};

}  // namespace platform::webrtc
