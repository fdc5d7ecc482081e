/*
 * Passes processed blocks to the registered transport, numbering them from 0. Registering waits
 * for a block being sent, so the transport must not register again from within its capture call.
 */
#include "platform/webrtc/EngineTransport.h"

#include "platform/webrtc/CaptureStamp.h"

namespace platform::webrtc {

void EngineTransport::Register(::webrtc::AudioTransport* transport) {
    std::lock_guard lock(mutex_);
    transport_ = transport;
}

int EngineTransport::Send(const AudioFrame& frame, std::uint32_t totalDelayMs,
                          std::int32_t clockDrift, std::uint32_t micLevel, bool keyPressed) {
    std::lock_guard lock(mutex_);
    if (transport_ == nullptr) {
        return -1;
    }
    std::uint32_t newMicLevel = 0;
    // The stamp must stay in scope during the call below, where tasks are posted. Blocks refused
    // above use up no number.
    CaptureStamp::Scope stamp(nextStamp_++);
    return transport_->RecordedDataIsAvailable(
        frame.data_.data(), frame.samples_per_channel_, sizeof(std::int16_t), frame.num_channels_,
        static_cast<std::uint32_t>(frame.sample_rate_hz_), totalDelayMs, clockDrift, micLevel,
        keyPressed, newMicLevel);
}

}  // namespace platform::webrtc
