#pragma once

#include "platform/audio/CaptureSource.h"
#include "platform/audio/PlayoutSink.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace platform::audio {

// A room between the virtual speaker and the virtual microphone: what is played
// comes back into the capture `delayMs` later, scaled by `gain`, over whatever the
// near-end source says. Serves as the device's playout sink and capture source.
class AcousticEcho final : public PlayoutSink, public CaptureSource {
  public:
    AcousticEcho(std::uint32_t delayMs, double gain, std::shared_ptr<CaptureSource> nearEnd);

    void write(const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
               std::uint32_t sampleRate) override;
    void read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
              std::uint32_t sampleRate) override;

  private:
    std::mutex mutex_;
    std::uint32_t delayMs_;
    double gain_;
    std::shared_ptr<CaptureSource> nearEnd_;
    std::deque<double> path_;  // mono, at the capture rate
    bool primed_ = false;
};

}  // namespace platform::audio
