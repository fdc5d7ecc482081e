#pragma once

#include "platform/audio/CaptureSource.h"
#include "platform/audio/PlayoutSink.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::audio {

// A room between the virtual speaker and the virtual microphone: what is played
// comes back into the capture `delayMs` later, scaled by `gain`, over whatever the
// near-end source says. Serves as the device's playout sink and capture source.
//
// Like a sound card's single clock, the room keeps the two threads in step: the
// microphone waits for what the speaker has not played yet, and the speaker waits
// while the microphone lags more than a block. Each wait is bounded, so one stream
// alone still runs; the sound it misses is silence or dropped.
class AcousticEcho final : public PlayoutSink, public CaptureSource {
  public:
    static constexpr std::chrono::milliseconds kMaxWait{500};

    AcousticEcho(std::uint32_t delayMs, double gain, std::shared_ptr<CaptureSource> nearEnd);

    void write(const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
               std::uint32_t sampleRate) override;
    void read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
              std::uint32_t sampleRate) override;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint32_t delayMs_;
    double gain_;
    std::shared_ptr<CaptureSource> nearEnd_;
    std::deque<double> path_;  // mono, at the capture rate
    bool primed_ = false;
};

}  // namespace platform::audio
