#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::webrtc {

class TransmitMixer;

// Hands one captured 10 ms block, as the audio device module delivers it, to the
// transmit path in the order the mixer needs (prepare, process and mix, encode and
// send). Returns the microphone level the gain control asks for, on the engine's
// 0..255 scale: `micLevel` when it asks for no change. Every audio transport that
// sends what the microphone captured goes through here.
std::uint32_t sendCapturedAudio(TransmitMixer& mixer, const std::int16_t* samples,
                                std::size_t samplesPerChannel, std::size_t channels,
                                std::uint32_t sampleRate, std::uint32_t totalDelayMs,
                                std::int32_t clockDrift, std::uint32_t micLevel, bool keyPressed);

}  // namespace platform::webrtc
