/*
 * Stores what a device captures and feeds it a generated signal, so that a test can look at both
 * streams. The device's threads enter through the two callbacks, while the test thread blocks in
 * waitForCaptured or reads the getters. One mutex guards everything the callbacks leave behind.
 */
#include "tests/platform/audio/RecordingTransport.h"

#include <chrono>
#include <pthread.h>

namespace ombrel::test {
namespace {

std::string currentThreadName() {
    // Linux limits thread names to 16 bytes with the closing zero, so the buffer holds any name.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

}  // namespace

std::int32_t RecordingTransport::recordedDataIsAvailable(const std::int16_t* samples,
                                                         std::size_t frames, std::size_t,
                                                         std::size_t channels, std::uint32_t,
                                                         std::uint32_t, std::int32_t, std::uint32_t,
                                                         bool, std::uint32_t& newMicLevel) {
    newMicLevel = 0;
    {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < frames; ++i) {
            // Keeps the first channel of interleaved samples: in stereo, frames 0, 1 and 2 are
            // read from indices 0, 2 and 4.
            samples_.push_back(samples[i * channels]);
        }
        ++blocks_;
        blockSize_ = frames;
        // The name is taken inside the callback, so it is that of the device's thread.
        recordingThread_ = currentThreadName();
    }
    // Notified after the lock is released, so the woken thread need not wait for it again.
    captured_.notify_all();
    return 0;
}

std::int32_t RecordingTransport::needMorePlayData(std::size_t frames, std::size_t,
                                                  std::size_t channels, std::uint32_t sampleRate,
                                                  std::int16_t* samples, std::size_t& framesOut,
                                                  std::int64_t* elapsedTimeMs,
                                                  std::int64_t* ntpTimeMs) {
    // Read outside the lock, so making the signal does not hold up the capture callback.
    playout_.read(samples, frames, channels, sampleRate);
    framesOut = frames;
    *elapsedTimeMs = -1;
    *ntpTimeMs = -1;
    std::lock_guard lock(mutex_);
    playoutThread_ = currentThreadName();
    return 0;
}

std::vector<std::int16_t> RecordingTransport::waitForCaptured(std::size_t skip, std::size_t count) {
    std::unique_lock lock(mutex_);
    captured_.wait_for(lock, std::chrono::seconds(15),
                       [&] { return samples_.size() >= skip + count; });
    // The wait also ends after 15 s. An empty result then tells the caller that too little
    // arrived.
    if (samples_.size() < skip + count) {
        return {};
    }
    // The range is counted from the start of the capture: 24000 and 24000 give samples 24000 to
    // 47999, however many came later.
    return std::vector<std::int16_t>(samples_.begin() + std::ptrdiff_t(skip),
                                     samples_.begin() + std::ptrdiff_t(skip + count));
}

std::size_t RecordingTransport::capturedBlocks() const {
    std::lock_guard lock(mutex_);
    return blocks_;
}

std::size_t RecordingTransport::blockSize() const {
    std::lock_guard lock(mutex_);
    return blockSize_;
}

std::string RecordingTransport::recordingThreadName() const {
    std::lock_guard lock(mutex_);
    return recordingThread_;
}

std::string RecordingTransport::playoutThreadName() const {
    std::lock_guard lock(mutex_);
    return playoutThread_;
}

}  // namespace ombrel::test
