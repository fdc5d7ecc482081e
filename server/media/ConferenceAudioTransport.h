#pragma once

#include "platform/audio/AudioTransport.h"
#include "platform/webrtc/AudioFrame.h"
#include "platform/webrtc/VoiceEngine.h"
#include "server/media/MasterBoard.h"

#include <memory>

namespace ombrel::server {

// The conference's own sound card traffic: its microphone goes to every master
// connection through the transmit mixer; its speaker pulls each participant's
// channel, so the engine decodes and measures what arrives, and plays nothing.
class ConferenceAudioTransport final : public platform::audio::AudioTransport {
  public:
    ConferenceAudioTransport(platform::webrtc::VoiceEngine* engine,
                             std::shared_ptr<MasterBoard> board)
        : engine_(engine), board_(std::move(board)) {}

    std::int32_t recordedDataIsAvailable(const std::int16_t* samples, std::size_t samplesPerChannel,
                                         std::size_t bytesPerSample, std::size_t channels,
                                         std::uint32_t sampleRate, std::uint32_t totalDelayMs,
                                         std::int32_t clockDrift, std::uint32_t currentMicLevel,
                                         bool keyPressed, std::uint32_t& newMicLevel) override;
    std::int32_t needMorePlayData(std::size_t samplesPerChannel, std::size_t bytesPerSample,
                                  std::size_t channels, std::uint32_t sampleRate,
                                  std::int16_t* samples, std::size_t& samplesPerChannelOut,
                                  std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override;

  private:
    platform::webrtc::VoiceEngine* engine_;
    std::shared_ptr<MasterBoard> board_;
    platform::webrtc::AudioFrame frame_;  // playout thread only
};

}  // namespace ombrel::server
