/*
 * Feeds captured samples to the voice engine's transmit mixer, and uses the playout callback to
 * measure how loud each channel on the board is. Nothing is played: the device gets silence, while
 * the audio pulled from each channel serves only to update its level.
 */
#include "server/media/ConferenceAudioTransport.h"

#include "platform/webrtc/CapturedAudio.h"

#include <algorithm>

namespace ombrel::server {

std::int32_t ConferenceAudioTransport::recordedDataIsAvailable(
    const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t, std::size_t channels,
    std::uint32_t sampleRate, std::uint32_t totalDelayMs, std::int32_t clockDrift,
    std::uint32_t currentMicLevel, bool keyPressed, std::uint32_t& newMicLevel) {
    platform::webrtc::sendCapturedAudio(*engine_->base()->transmit_mixer(), samples,
                                        samplesPerChannel, channels, sampleRate, totalDelayMs,
                                        clockDrift, currentMicLevel, keyPressed);
    // Zero asks for no change of the microphone volume.
    newMicLevel = 0;
    return 0;
}

std::int32_t ConferenceAudioTransport::needMorePlayData(
    std::size_t samplesPerChannel, std::size_t, std::size_t channels, std::uint32_t sampleRate,
    std::int16_t* samples, std::size_t& samplesPerChannelOut, std::int64_t* elapsedTimeMs,
    std::int64_t* ntpTimeMs) {
    // The buffer is interleaved: 480 samples per channel in stereo means 960 values to clear.
    std::fill_n(samples, samplesPerChannel * channels, 0);
    samplesPerChannelOut = samplesPerChannel;
    *elapsedTimeMs = -1;
    *ntpTimeMs = -1;
    for (const auto& [userId, channel] : board_->channels()) {
        unsigned int level = 0;
        // The frame is pulled before its level is read; if either call fails, the board gets no
        // update for that user this round.
        if (engine_->external_media()->GetAudioFrame(channel, int(sampleRate), &frame_) == 0 &&
            engine_->volume_control()->GetSpeechOutputLevelFullRange(channel, level) == 0) {
            board_->setInputLevel(userId, level);
        }
    }
    return 0;
}

}  // namespace ombrel::server
