#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio {

// What the virtual device's microphone hears. Called on the recording thread.
class CaptureSource {
  public:
    virtual ~CaptureSource() = default;
    // Fills one interleaved block of `samplesPerChannel` x `channels` samples.
    virtual void read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
                      std::uint32_t sampleRate) = 0;
};

}  // namespace platform::audio
