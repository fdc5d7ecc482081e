#pragma once

#include "platform/audio/PlayoutSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::audio {

// Keeps everything the virtual speaker played, interleaved, for tests to inspect.
class MemorySink final : public PlayoutSink {
  public:
    void write(const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
               std::uint32_t sampleRate) override;

    std::vector<std::int16_t> samples() const;
    std::size_t channels() const;
    std::uint32_t sampleRate() const;
    // Waits until at least `frames` frames were played, or the time-out passes.
    bool waitForFrames(std::size_t frames, std::chrono::milliseconds timeout) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::int16_t> samples_;
    std::size_t channels_ = 0;
    std::uint32_t sampleRate_ = 0;
};

}  // namespace platform::audio
