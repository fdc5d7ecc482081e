#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::audio {

// Where the virtual device's speaker output goes. Called on the playout thread.
class PlayoutSink {
  public:
    virtual ~PlayoutSink() = default;
    virtual void write(const std::int16_t* samples, std::size_t samplesPerChannel,
                       std::size_t channels, std::uint32_t sampleRate) = 0;
};

}  // namespace platform::audio
