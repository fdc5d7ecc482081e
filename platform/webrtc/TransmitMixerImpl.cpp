/*
 * Takes one captured block through processing, mute, metering and an optional external processor,
 * then hands it to the transport. PrepareDemux fills the frame and its delay, drift and key
 * values; EncodeAndSend sends them once, and the prepared flag makes it fail when no accepted
 * block is waiting.
 */
#include "platform/webrtc/TransmitMixerImpl.h"

#include <algorithm>

namespace platform::webrtc {

TransmitMixerImpl::TransmitMixerImpl(std::shared_ptr<AudioProcessingImpl> processing,
                                     std::shared_ptr<EngineTransport> transport)
    : processing_(std::move(processing)), transport_(std::move(transport)) {}

void TransmitMixerImpl::SetProcessor(std::weak_ptr<VoEMediaProcess> processor) {
    std::lock_guard lock(processorMutex_);
    processor_ = std::move(processor);
}

int TransmitMixerImpl::PrepareDemux(const void* audioSamples, std::size_t nSamples,
                                    std::size_t nChannels, std::uint32_t samplesPerSec,
                                    std::uint16_t totalDelayMS, std::int32_t clockDrift,
                                    std::uint16_t currentMicLevel, bool keyPressed) {
    // Cleared first, so a rejected block cannot cause the previous one to be sent again.
    prepared_ = false;
    if (audioSamples == nullptr || nChannels < 1 || nChannels > 2 ||
        nSamples * nChannels > AudioFrame::kMaxDataSizeSamples) {
        return -1;
    }
    frame_.Reset();
    frame_.samples_per_channel_ = nSamples;
    frame_.num_channels_ = nChannels;
    frame_.sample_rate_hz_ = static_cast<int>(samplesPerSec);
    frame_.speech_type_ = AudioFrame::kNormalSpeech;
    std::copy_n(static_cast<const std::int16_t*>(audioSamples), nSamples * nChannels,
                frame_.data_.begin());
    delayMs_ = totalDelayMS;
    clockDrift_ = clockDrift;
    keyPressed_ = keyPressed;

    int micLevel = currentMicLevel;
    processing_->ProcessStream(&frame_, totalDelayMS, keyPressed, micLevel);
    // Clamped before the cast to unsigned: -1 becomes 0 instead of wrapping to a huge value, and
    // 260 becomes 255.
    captureLevel_ = static_cast<std::uint32_t>(std::clamp(micLevel, 0, 255));
    // Muting after processing lets the processing see the real signal; the meter and the external
    // processor below then get silence.
    if (mute_) {
        std::fill_n(frame_.data_.begin(), nSamples * nChannels, 0);
    }
    level_.ComputeLevel(frame_.samples());

    std::shared_ptr<VoEMediaProcess> processor;
    {
        // The lock covers only the pointer copy; the local shared_ptr keeps the processor alive
        // through the call.
        std::lock_guard lock(processorMutex_);
        processor = processor_.lock();
    }
    if (processor) {
        processor->Process(-1, kRecordingAllChannelsMixed, frame_.data_.data(), nSamples,
                           frame_.sample_rate_hz_, nChannels == 2);
    }
    prepared_ = true;
    return 0;
}

int TransmitMixerImpl::DemuxAndMix() {
    // The engine's transport gives the block to every sending stream itself.
    return prepared_ ? 0 : -1;
}

int TransmitMixerImpl::EncodeAndSend() {
    if (!prepared_) {
        return -1;
    }
    // Cleared before sending, so a failed send is not repeated either.
    prepared_ = false;
    return transport_->Send(frame_, delayMs_, clockDrift_, 0, keyPressed_) == 0 ? 0 : -1;
}

std::uint32_t TransmitMixerImpl::CaptureLevel() const {
    return captureLevel_.load();
}

}  // namespace platform::webrtc
