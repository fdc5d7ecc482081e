/*
 * An audio transport for tests that stands between a device and the test thread. The device pushes
 * captured blocks in and pulls playout blocks out on its own threads; the test waits for enough
 * samples and then asks for block size and thread names. Samples pile up for the life of the
 * object, so a new run needs a new transport.
 */
#pragma once

#include "platform/audio/AudioTransport.h"
#include "platform/audio/SignalGenerator.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ombrel::test {

// Keeps what a device captured (first channel) and plays a generator's signal.
class RecordingTransport final : public platform::audio::AudioTransport {
  public:
    explicit RecordingTransport(platform::audio::SignalGenerator playout)
        : playout_(std::move(playout)) {}

    std::int32_t recordedDataIsAvailable(const std::int16_t* samples, std::size_t frames,
                                         std::size_t bytesPerSample, std::size_t channels,
                                         std::uint32_t sampleRate, std::uint32_t, std::int32_t,
                                         std::uint32_t, bool, std::uint32_t& newMicLevel) override;
    std::int32_t needMorePlayData(std::size_t frames, std::size_t bytesPerSample,
                                  std::size_t channels, std::uint32_t sampleRate,
                                  std::int16_t* samples, std::size_t& framesOut,
                                  std::int64_t* elapsedTimeMs, std::int64_t* ntpTimeMs) override;

    // The last `count` captured samples once `skip` + `count` arrived.
    std::vector<std::int16_t> waitForCaptured(std::size_t skip, std::size_t count);
    std::size_t capturedBlocks() const;
    std::size_t blockSize() const;
    std::string recordingThreadName() const;
    std::string playoutThreadName() const;

  private:
    // Used by the playout callback without the mutex, so one playout stream at a time may drive
    // it.
    platform::audio::SignalGenerator playout_;
    // Guards all the members below except the condition variable; mutable so that the const
    // getters can lock it.
    mutable std::mutex mutex_;
    std::condition_variable captured_;
    std::vector<std::int16_t> samples_;
    std::size_t blocks_ = 0;
    // Frames per channel in the latest block, zero before the first one.
    std::size_t blockSize_ = 0;
    // Empty until the first capture callback has run.
    std::string recordingThread_;
    std::string playoutThread_;
};

}  // namespace ombrel::test
