/*
 * Holds the state behind the per-block transmit calls. Mute, capture level and processor may be
 * used from other threads, hence the atomics and the mutex; the frame and the values saved with it
 * pass from one block call to the next without a lock.
 */
#pragma once

#include "platform/webrtc/AudioLevelMeter.h"
#include "platform/webrtc/AudioProcessingImpl.h"
#include "platform/webrtc/EngineTransport.h"
#include "platform/webrtc/TransmitMixer.h"
#include "platform/webrtc/VoEMediaProcess.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace platform::webrtc {

class TransmitMixerImpl final : public TransmitMixer {
  public:
    TransmitMixerImpl(std::shared_ptr<AudioProcessingImpl> processing,
                      std::shared_ptr<EngineTransport> transport);

    int PrepareDemux(const void* audioSamples, std::size_t nSamples, std::size_t nChannels,
                     std::uint32_t samplesPerSec, std::uint16_t totalDelayMS,
                     std::int32_t clockDrift, std::uint16_t currentMicLevel,
                     bool keyPressed) override;
    int DemuxAndMix() override;
    int EncodeAndSend() override;
    std::uint32_t CaptureLevel() const override;

    void SetMute(bool mute) { mute_ = mute; }
    bool Mute() const { return mute_.load(); }
    unsigned int SpeechInputLevel() const { return level_.LevelFullRange(); }
    void SetProcessor(std::weak_ptr<VoEMediaProcess> processor);

  private:
    std::shared_ptr<AudioProcessingImpl> processing_;
    std::shared_ptr<EngineTransport> transport_;
    std::atomic<bool> mute_{false};
    // Starts at 0 and changes only when PrepareDemux accepts a block, so a rejected one leaves the
    // last level.
    std::atomic<std::uint32_t> captureLevel_{0};
    AudioLevelMeter level_;
    std::mutex processorMutex_;
    // Weak, so registration does not extend the processor's life; an expired one is skipped.
    std::weak_ptr<VoEMediaProcess> processor_;

    // Touched only on the recording thread, between PrepareDemux and EncodeAndSend.
    AudioFrame frame_;
    std::uint16_t delayMs_ = 0;
    std::int32_t clockDrift_ = 0;
    bool keyPressed_ = false;
    // True only from an accepted PrepareDemux until EncodeAndSend or the next PrepareDemux.
    bool prepared_ = false;
};

}  // namespace platform::webrtc
