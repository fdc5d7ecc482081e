#include "platform/audio/AcousticEcho.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::audio {

AcousticEcho::AcousticEcho(std::uint32_t delayMs, double gain,
                           std::shared_ptr<CaptureSource> nearEnd)
    : delayMs_(delayMs), gain_(gain), nearEnd_(std::move(nearEnd)) {}

void AcousticEcho::write(const std::int16_t* samples, std::size_t samplesPerChannel,
                         std::size_t channels, std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    if (!primed_) {
        path_.insert(path_.end(), std::size_t(sampleRate) * delayMs_ / 1000, 0.0);
        primed_ = true;
    }
    for (std::size_t i = 0; i < samplesPerChannel; ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += samples[i * channels + c];
        }
        path_.push_back(gain_ * sum / double(channels));
    }
    // Without a capture that drains it the path would grow without end; keep one
    // second beyond the delay.
    const std::size_t cap = std::size_t(sampleRate) * (delayMs_ + 1000) / 1000;
    while (path_.size() > cap) {
        path_.pop_front();
    }
}

void AcousticEcho::read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
                        std::uint32_t sampleRate) {
    std::vector<std::int16_t> near(samplesPerChannel * channels, 0);
    if (nearEnd_) {
        nearEnd_->read(near.data(), samplesPerChannel, channels, sampleRate);
    }
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < samplesPerChannel; ++i) {
        double echo = 0.0;
        if (!path_.empty()) {
            echo = path_.front();
            path_.pop_front();
        }
        for (std::size_t c = 0; c < channels; ++c) {
            double value = near[i * channels + c] + echo;
            samples[i * channels + c] =
                static_cast<std::int16_t>(std::clamp(std::lrint(value), -32768L, 32767L));
        }
    }
}

}  // namespace platform::audio
