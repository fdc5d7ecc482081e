/*
 * Fills 16-bit sample blocks with a sine, uniform noise or zeros. The factories choose the kind
 * for good, and each read() carries the signal on from where the last one stopped. Amplitude,
 * phase and random state are shared between read() and setAmplitude(), so both take the same
 * mutex.
 */
#include "platform/audio/SignalGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::audio {

SignalGenerator::SignalGenerator(Kind kind, double frequencyHz, double amplitude,
                                 std::uint32_t seed)
    : kind_(kind), frequencyHz_(frequencyHz), amplitude_(amplitude), random_(seed) {}

// Written by hand because a mutex cannot be copied: the copy gets its own and goes on from the
// same phase and random state.
SignalGenerator::SignalGenerator(const SignalGenerator& other)
    : kind_(other.kind_),
      frequencyHz_(other.frequencyHz_),
      amplitude_(other.amplitude_),
      phase_(other.phase_),
      random_(other.random_) {}

SignalGenerator SignalGenerator::tone(double frequencyHz, double amplitude) {
    return SignalGenerator(Kind::Tone, frequencyHz, amplitude, 1);
}

SignalGenerator SignalGenerator::noise(double amplitude, std::uint32_t seed) {
    return SignalGenerator(Kind::Noise, 0.0, amplitude, seed);
}

SignalGenerator SignalGenerator::silence() {
    return SignalGenerator(Kind::Silence, 0.0, 0.0, 1);
}

void SignalGenerator::setAmplitude(double amplitude) {
    std::lock_guard lock(mutex_);
    amplitude_ = amplitude;
}

void SignalGenerator::read(std::int16_t* samples, std::size_t samplesPerChannel,
                           std::size_t channels, std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    // Full scale is 32767 on both sides, so the rounded value always fits in 16 bits.
    const double scale = std::clamp(amplitude_, 0.0, 1.0) * 32767.0;
    const double step = 2.0 * std::numbers::pi * frequencyHz_ / sampleRate;
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (std::size_t i = 0; i < samplesPerChannel; ++i) {
        double value = 0.0;
        if (kind_ == Kind::Tone) {
            value = std::sin(phase_);
            // Wrapping at a full turn keeps the phase small, so a long-running tone loses no
            // precision.
            phase_ = std::fmod(phase_ + step, 2.0 * std::numbers::pi);
        } else if (kind_ == Kind::Noise) {
            value = uniform(random_);
        }
        auto sample = static_cast<std::int16_t>(std::lrint(value * scale));
        // Channels are interleaved: with two, frame 3 fills samples 6 and 7.
        std::fill_n(samples + i * channels, channels, sample);
    }
}

}  // namespace platform::audio
