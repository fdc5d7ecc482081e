#pragma once

#include "api/audio_codecs/audio_encoder_factory.h"
#include "platform/webrtc/EncoderPool.h"

#include <memory>

namespace platform::webrtc {

// The encoder factory of one engine: it offers the codecs it is given, and the
// encoders it makes share their encodings (SharedAudioEncoder), so that the streams
// of a conference, which all send the same microphone, encode each block once per
// setting rather than once per stream.
class SharedAudioEncoderFactory : public ::webrtc::AudioEncoderFactory {
  public:
    explicit SharedAudioEncoderFactory(rtc::scoped_refptr<::webrtc::AudioEncoderFactory> codecs)
        : codecs_(codecs), pool_(std::make_shared<EncoderPool>(codecs)) {}

    std::vector<::webrtc::AudioCodecSpec> GetSupportedEncoders() override {
        return codecs_->GetSupportedEncoders();
    }
    absl::optional<::webrtc::AudioCodecInfo> QueryAudioEncoder(
        const ::webrtc::SdpAudioFormat& format) override {
        return codecs_->QueryAudioEncoder(format);
    }
    std::unique_ptr<::webrtc::AudioEncoder> MakeAudioEncoder(
        int payloadType, const ::webrtc::SdpAudioFormat& format,
        absl::optional<::webrtc::AudioCodecPairId> codecPairId) override;

    const std::shared_ptr<EncoderPool>& pool() const { return pool_; }

  private:
    rtc::scoped_refptr<::webrtc::AudioEncoderFactory> codecs_;
    std::shared_ptr<EncoderPool> pool_;
};

}  // namespace platform::webrtc
