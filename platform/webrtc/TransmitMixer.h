#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::webrtc {

// The transmit path: one captured 10 ms block goes through the audio processing
// (echo canceller, noise suppression, gain control), the microphone mute and the
// level meter, then to every sending channel, which encodes and sends it. Called
// on the device's recording thread, in this order for each block.
class TransmitMixer {
  public:
    virtual ~TransmitMixer() = default;

    // `currentMicLevel` is on the engine's 0..255 scale.
    virtual int PrepareDemux(const void* audioSamples, std::size_t nSamples, std::size_t nChannels,
                             std::uint32_t samplesPerSec, std::uint16_t totalDelayMS,
                             std::int32_t clockDrift, std::uint16_t currentMicLevel,
                             bool keyPressed) = 0;
    virtual int DemuxAndMix() = 0;
    virtual int EncodeAndSend() = 0;
    // The microphone level the gain control asks for, 0..255; the level given to
    // PrepareDemux when it asks for no change.
    virtual std::uint32_t CaptureLevel() const = 0;
};

}  // namespace platform::webrtc
