#pragma once

#include "Media/spatial/BinauralContext.h"

#include <cstdint>
#include <memory>

namespace ombrel {

// Supplies the voice-engine spatializers with a context for one sample rate.
class BinauralContextHolder {
  public:
    static constexpr int kTemporal = 0;
    static constexpr int kSpectral = 1;
    static constexpr uint64_t kFFTSize = 1024;
    static constexpr uint64_t kHop = 512;
    // Above this rate a block holds more than one cycle of frames.
    static constexpr int kSingleCycleRateLimit = 102500;
    static constexpr int kRatePerCycle = 102400;

    // loudspeakers != 0 asks for a pair of loudspeakers instead of two ears.
    BinauralContextHolder(int rate, int loudspeakers, int kind);
    ~BinauralContextHolder();

    const msm::BinauralContext* context() const { return context_.get(); }
    double sampleRate() const { return sampleRate_; }
    uint64_t blockSize() const { return static_cast<uint64_t>(sampleRate_) / 100; }
    int roundsPerBlock() const { return roundsPerBlock_; }
    int kind() const { return kind_; }
    int loudspeakers() const { return loudspeakers_; }

  private:
    std::unique_ptr<msm::BinauralContext> context_;
    double sampleRate_;
    int roundsPerBlock_ = 1;
    int kind_;
    int loudspeakers_;
};

}  // namespace ombrel
