#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace platform::audio {

// The average power of each channel over the last few blocks of a stream, in dBFS as
// AES17 counts them: a full-scale sine reads 0 dB, half its amplitude about -6 dB,
// silence kFloorDb. Blocks come on an audio thread and readings on another; nothing
// is allocated after construction.
class AveragePowerMeter {
  public:
    static constexpr float kFloorDb = -160.0f;

    AveragePowerMeter(std::size_t channels, std::size_t blocksPerWindow);

    // One block of interleaved samples of every channel.
    void addBlock(std::span<const std::int16_t> interleaved);
    // One value per channel; empty before the first block and after a reset.
    std::vector<float> averagePowerLevels() const;
    // The value of one channel; kFloorDb when it has none.
    float averagePower(std::size_t channel) const;
    void reset();

    std::size_t channels() const { return channels_; }

  private:
    float levelOf(std::size_t channel) const;  // under the lock

    const std::size_t channels_;
    const std::size_t blocks_;
    mutable std::mutex mutex_;
    std::vector<double> sums_;         // squares per slot and channel, full scale 1
    std::vector<std::size_t> frames_;  // frames per slot
    std::size_t next_ = 0;
    std::size_t filled_ = 0;
};

}  // namespace platform::audio
