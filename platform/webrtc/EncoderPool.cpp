/*
 * Finds or makes the encoder that streams with equal settings share. The pool holds its encodings
 * weakly, so one lives only as long as some stream holds it, and its expired entry is dropped at a
 * later lookup or count.
 */
#include "platform/webrtc/EncoderPool.h"

#include <algorithm>

namespace platform::webrtc {

void EncoderPool::forgetUnused() {
    std::erase_if(encodings_, [](const auto& weak) { return weak.expired(); });
}

// Call with mutex() held, as this takes no lock itself. Settings that may not be shared match
// nothing and always get a new encoding. The payload type and pair id serve only a new encoder; a
// stream that joins an existing one gets the encoder as first made.
std::shared_ptr<SharedEncoding> EncoderPool::encodingFor(
    const EncoderSettings& settings, int payloadType,
    absl::optional<::webrtc::AudioCodecPairId> codecPairId) {
    forgetUnused();
    for (const auto& weak : encodings_) {
        auto encoding = weak.lock();
        if (encoding && encoding->settings().sameOutput(settings)) {
            return encoding;
        }
    }
    auto encoder = makeEncoder(settings.format, payloadType, codecPairId);
    if (!encoder) {
        return nullptr;
    }
    settings.applyTo(*encoder);
    auto encoding = std::make_shared<SharedEncoding>(std::move(encoder), settings);
    encodings_.push_back(encoding);
    return encoding;
}

std::unique_ptr<::webrtc::AudioEncoder> EncoderPool::makeEncoder(
    const ::webrtc::SdpAudioFormat& format, int payloadType,
    absl::optional<::webrtc::AudioCodecPairId> codecPairId) {
    return codecs_->MakeAudioEncoder(payloadType, format, codecPairId);
}

std::shared_ptr<SharedEncoding> EncoderPool::twinOf(const SharedEncoding& encoding) {
    for (const auto& weak : encodings_) {
        auto other = weak.lock();
        if (other && other.get() != &encoding &&
            other->settings().sameOutput(encoding.settings())) {
            return other;
        }
    }
    return nullptr;
}

std::size_t EncoderPool::encodings() {
    // This takes the lock itself, so a caller must not already hold mutex().
    std::lock_guard lock(mutex_);
    forgetUnused();
    return encodings_.size();
}

}  // namespace platform::webrtc
