#pragma once

#include "api/audio_codecs/audio_encoder_factory.h"
#include "platform/webrtc/SharedEncoding.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::webrtc {

// The encodings of one factory's streams: streams whose settings give the same
// output share one. Its lock guards the encodings and every stream's use of them.
class EncoderPool {
  public:
    explicit EncoderPool(rtc::scoped_refptr<::webrtc::AudioEncoderFactory> codecs)
        : codecs_(std::move(codecs)) {}

    std::mutex& mutex() { return mutex_; }

    // An encoding of the same output as `settings`, or a new one with them; null when
    // the codecs cannot make the format.
    std::shared_ptr<SharedEncoding> encodingFor(
        const EncoderSettings& settings, int payloadType,
        absl::optional<::webrtc::AudioCodecPairId> codecPairId);
    // An encoder of the codecs', shared with no one; null when they cannot make it.
    std::unique_ptr<::webrtc::AudioEncoder> makeEncoder(
        const ::webrtc::SdpAudioFormat& format, int payloadType,
        absl::optional<::webrtc::AudioCodecPairId> codecPairId);
    // Another encoding of the same output as `encoding`, if there is one.
    std::shared_ptr<SharedEncoding> twinOf(const SharedEncoding& encoding);
    // The encodings in use.
    std::size_t encodings();

  private:
    void forgetUnused();

    rtc::scoped_refptr<::webrtc::AudioEncoderFactory> codecs_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<SharedEncoding>> encodings_;
};

}  // namespace platform::webrtc
