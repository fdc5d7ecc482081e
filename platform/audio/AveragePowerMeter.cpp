/*
 * Measures loudness over a sliding window kept as a ring of slots, one per block, each holding a
 * sum of squares per channel and a frame count. Adding a block overwrites the oldest slot, and a
 * reading sums the slots and turns the mean into decibels; one mutex guards both sides.
 */
#include "platform/audio/AveragePowerMeter.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

AveragePowerMeter::AveragePowerMeter(std::size_t channels, std::size_t blocksPerWindow)
    : channels_(std::max<std::size_t>(1, channels)),
      blocks_(std::max<std::size_t>(1, blocksPerWindow)),
      sums_(blocks_ * channels_, 0.0),
      frames_(blocks_, 0) {}

void AveragePowerMeter::addBlock(std::span<const std::int16_t> interleaved) {
    // A trailing part of a frame is dropped: 961 samples of two channels count as 480 frames.
    const std::size_t frames = interleaved.size() / channels_;
    std::lock_guard lock(mutex_);
    double* sums = &sums_[next_ * channels_];
    std::fill(sums, sums + channels_, 0.0);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t channel = 0; channel < channels_; ++channel) {
            const double sample = interleaved[frame * channels_ + channel] / 32768.0;
            sums[channel] += sample * sample;
        }
    }
    frames_[next_] = frames;
    next_ = (next_ + 1) % blocks_;
    filled_ = std::min(filled_ + 1, blocks_);
}

float AveragePowerMeter::levelOf(std::size_t channel) const {
    double sum = 0.0;
    std::size_t frames = 0;
    // Slots not filled yet add no squares and no frames, so a window that is still filling
    // averages only what has arrived.
    for (std::size_t slot = 0; slot < blocks_; ++slot) {
        sum += sums_[slot * channels_ + channel];
        frames += frames_[slot];
    }
    if (frames == 0 || sum <= 0.0) {
        return kFloorDb;
    }
    // A sine's mean square is half its peak's: twice it makes a full-scale sine 0 dB.
    const double db = 10.0 * std::log10(2.0 * sum / static_cast<double>(frames));
    // A sine of half full scale has a mean square of 0.125, and 10 log10(0.25) is about -6 dB; a
    // full-scale square wave would come to about +3 dB and is held at 0.
    return static_cast<float>(std::clamp(db, double(kFloorDb), 0.0));
}

std::vector<float> AveragePowerMeter::averagePowerLevels() const {
    std::lock_guard lock(mutex_);
    std::vector<float> levels;
    if (filled_ == 0) {
        return levels;
    }
    for (std::size_t channel = 0; channel < channels_; ++channel) {
        levels.push_back(levelOf(channel));
    }
    return levels;
}

float AveragePowerMeter::averagePower(std::size_t channel) const {
    std::lock_guard lock(mutex_);
    return filled_ == 0 || channel >= channels_ ? kFloorDb : levelOf(channel);
}

void AveragePowerMeter::reset() {
    std::lock_guard lock(mutex_);
    std::fill(sums_.begin(), sums_.end(), 0.0);
    std::fill(frames_.begin(), frames_.end(), 0);
    next_ = 0;
    filled_ = 0;
}

}  // namespace platform::audio
