/*
 * Appends each played block to one growing buffer under a mutex and wakes the waiters, so that
 * another thread can wait for an amount of audio and then copy it out.
 */
#include "platform/audio/MemorySink.h"

namespace platform::audio {

void MemorySink::write(const std::int16_t* samples, std::size_t samplesPerChannel,
                       std::size_t channels, std::uint32_t sampleRate) {
    {
        std::lock_guard lock(mutex_);
        channels_ = channels;
        sampleRate_ = sampleRate;
        samples_.insert(samples_.end(), samples, samples + samplesPerChannel * channels);
    }
    changed_.notify_all();
}

std::vector<std::int16_t> MemorySink::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::size_t MemorySink::channels() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

std::uint32_t MemorySink::sampleRate() const {
    std::lock_guard lock(mutex_);
    return sampleRate_;
}

bool MemorySink::waitForFrames(std::size_t frames, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Nothing is counted before the first write, when the channel count is still 0 and would be
    // the divisor; after it, 960 samples of two channels make 480 frames.
    return changed_.wait_for(
        lock, timeout, [&] { return channels_ != 0 && samples_.size() / channels_ >= frames; });
}

}  // namespace platform::audio
