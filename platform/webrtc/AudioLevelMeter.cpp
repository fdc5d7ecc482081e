/*
 * Gathers the peak of each block and publishes the largest after every tenth, so readers see a
 * steady value between updates.
 */
#include "platform/webrtc/AudioLevelMeter.h"

#include <algorithm>
#include <cstdlib>

namespace platform::webrtc {

void AudioLevelMeter::ComputeLevel(std::span<const std::int16_t> samples) {
    unsigned int peak = 0;
    // Widened to int first, as the absolute value of -32768 does not fit 16 bits. Scanning before
    // the lock keeps readers from waiting.
    for (std::int16_t s : samples) {
        peak = std::max(peak, static_cast<unsigned int>(std::abs(static_cast<int>(s))));
    }
    peak = std::min(peak, 32767u);  // -32768 reads as full scale
    std::lock_guard lock(mutex_);
    absMax_ = std::max(absMax_, peak);
    if (++blocks_ >= kBlocksPerUpdate) {
        current_ = absMax_;
        absMax_ = 0;
        blocks_ = 0;
    }
}

unsigned int AudioLevelMeter::LevelFullRange() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void AudioLevelMeter::Clear() {
    std::lock_guard lock(mutex_);
    blocks_ = 0;
    absMax_ = 0;
    current_ = 0;
}

}  // namespace platform::webrtc
