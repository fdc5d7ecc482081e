#pragma once

#include <cstdint>
#include <mutex>
#include <span>

namespace platform::webrtc {

// The speech level of a stream of 10 ms blocks: the largest absolute sample of the
// last ten blocks (100 ms), 0..32767, renewed every ten blocks. Thread-safe.
class AudioLevelMeter {
  public:
    static constexpr int kBlocksPerUpdate = 10;

    void ComputeLevel(std::span<const std::int16_t> samples);
    unsigned int LevelFullRange() const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    int blocks_ = 0;
    unsigned int absMax_ = 0;
    unsigned int current_ = 0;
};

}  // namespace platform::webrtc
