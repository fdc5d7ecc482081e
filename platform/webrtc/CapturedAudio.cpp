/*
 * Runs one captured block through the transmit mixer on the calling thread. Only the first step is
 * given the samples and the later ones work on what the mixer holds, so a block must finish before
 * the next begins.
 */
#include "platform/webrtc/CapturedAudio.h"

#include "platform/webrtc/TransmitMixer.h"

namespace platform::webrtc {

std::uint32_t sendCapturedAudio(TransmitMixer& mixer, const std::int16_t* samples,
                                std::size_t samplesPerChannel, std::size_t channels,
                                std::uint32_t sampleRate, std::uint32_t totalDelayMs,
                                std::int32_t clockDrift, std::uint32_t micLevel, bool keyPressed) {
    mixer.PrepareDemux(samples, samplesPerChannel, channels, sampleRate,
                       static_cast<std::uint16_t>(totalDelayMs), clockDrift,
                       static_cast<std::uint16_t>(micLevel), keyPressed);
    mixer.DemuxAndMix();
    mixer.EncodeAndSend();
    return mixer.CaptureLevel();
}

}  // namespace platform::webrtc
