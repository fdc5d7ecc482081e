/*
 * Mixes played sound back into the capture through path_, a queue of mono samples whose length is
 * the delay. write() adds a block at the back and read() takes one sample per frame from the
 * front; mutex_ guards the queue and changed_ wakes either side.
 */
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
    // At 48000 Hz and 100 ms this is 4800 samples.
    const std::size_t delay = std::size_t(sampleRate) * delayMs_ / 1000;
    std::unique_lock lock(mutex_);
    // That much silence goes in once, ahead of the first block.
    if (!primed_) {
        path_.insert(path_.end(), delay, 0.0);
        primed_ = true;
    }
    // The microphone lags more than a block: wait for it, then drop what it missed.
    changed_.wait_for(lock, kMaxWait, [&] { return path_.size() <= delay; });
    while (path_.size() > delay) {
        path_.pop_front();
    }
    for (std::size_t i = 0; i < samplesPerChannel; ++i) {
        double sum = 0.0;
        for (std::size_t c = 0; c < channels; ++c) {
            // Channels are averaged: 100 and 300 at gain 0.5 queue 100.
            sum += samples[i * channels + c];
        }
        path_.push_back(gain_ * sum / double(channels));
    }
    lock.unlock();
    changed_.notify_all();
}

void AcousticEcho::read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
                        std::uint32_t sampleRate) {
    // Read before locking, so a slow source does not block write().
    std::vector<std::int16_t> near(samplesPerChannel * channels, 0);
    if (nearEnd_) {
        nearEnd_->read(near.data(), samplesPerChannel, channels, sampleRate);
    }
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kMaxWait, [&] { return path_.size() >= samplesPerChannel; });
    for (std::size_t i = 0; i < samplesPerChannel; ++i) {
        double echo = 0.0;
        // After a timeout the missing samples count as silence.
        if (!path_.empty()) {
            echo = path_.front();
            path_.pop_front();
        }
        for (std::size_t c = 0; c < channels; ++c) {
            // 30000 plus 5000 is clamped to 32767 instead of wrapping negative.
            double value = near[i * channels + c] + echo;
            samples[i * channels + c] =
                static_cast<std::int16_t>(std::clamp(std::lrint(value), -32768L, 32767L));
        }
    }
    lock.unlock();
    changed_.notify_all();
}

}  // namespace platform::audio
