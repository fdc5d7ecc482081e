#pragma once

#include "platform/audio/CaptureSource.h"

#include <cstdint>
#include <mutex>
#include <random>

namespace platform::audio {

// A synthetic microphone: a sine tone, white noise or silence, the same on every
// channel. The phase runs on from block to block, so a tone has no seams.
class SignalGenerator final : public CaptureSource {
  public:
    enum class Kind { Silence, Tone, Noise };

    static SignalGenerator tone(double frequencyHz, double amplitude);
    static SignalGenerator noise(double amplitude, std::uint32_t seed = 1);
    static SignalGenerator silence();

    SignalGenerator(const SignalGenerator& other);

    void read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
              std::uint32_t sampleRate) override;

    // Switches the signal while the device runs.
    void setAmplitude(double amplitude);

  private:
    SignalGenerator(Kind kind, double frequencyHz, double amplitude, std::uint32_t seed);

    std::mutex mutex_;
    Kind kind_;
    double frequencyHz_;
    double amplitude_;  // 0..1 of full scale
    double phase_ = 0.0;
    std::minstd_rand random_;
};

}  // namespace platform::audio
