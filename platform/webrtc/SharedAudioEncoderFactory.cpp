/*
 * Builds each encoder on the factory's single pool, which is what lets the streams of one engine
 * find each other's encodings.
 */
#include "platform/webrtc/SharedAudioEncoderFactory.h"

#include "platform/webrtc/SharedAudioEncoder.h"

namespace platform::webrtc {

std::unique_ptr<::webrtc::AudioEncoder> SharedAudioEncoderFactory::MakeAudioEncoder(
    int payloadType, const ::webrtc::SdpAudioFormat& format,
    absl::optional<::webrtc::AudioCodecPairId> codecPairId) {
    return SharedAudioEncoder::Create(pool_, payloadType, format, codecPairId);
}

}  // namespace platform::webrtc
