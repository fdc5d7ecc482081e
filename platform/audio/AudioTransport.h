#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio {

// The receiver of a device's audio, called every 10 ms: with the captured block on
// the device's recording thread, and for the next block to play on its playout
// thread. Samples are 16-bit, interleaved.
class AudioTransport {
  public:
    virtual ~AudioTransport() = default;

    // `currentMicLevel` is the device's analog microphone level (0 when the device
    // has none); the transport may ask for another one through `newMicLevel`
    // (0: no change).
    virtual std::int32_t recordedDataIsAvailable(
        const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t bytesPerSample,
        std::size_t channels, std::uint32_t sampleRate, std::uint32_t totalDelayMs,
        std::int32_t clockDrift, std::uint32_t currentMicLevel, bool keyPressed,
        std::uint32_t& newMicLevel) = 0;

    // Fills `samples` (room for `samplesPerChannel` x `channels`) and says how many
    // samples per channel it wrote; fewer than asked are played as silence.
    virtual std::int32_t needMorePlayData(std::size_t samplesPerChannel, std::size_t bytesPerSample,
                                          std::size_t channels, std::uint32_t sampleRate,
                                          std::int16_t* samples, std::size_t& samplesPerChannelOut,
                                          std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) = 0;
};

}  // namespace platform::audio
