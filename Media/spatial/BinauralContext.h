#pragma once

#include "Media/spatial/AtmosphericAbsorption.h"

#include <cstdint>
#include <vector>

namespace msm {

// What every source, speaker and filter of one spatializer shares. Built once
// and never changed, so copies of an implementation share it.
class BinauralContext {
  public:
    BinauralContext(uint64_t blockSize, uint64_t fftSize, int standard, double sampleRate,
                    double temperature, double pressure, double humidity, double minimumDistance);
    virtual ~BinauralContext() = default;

    const std::vector<double>& binFrequencies() const { return binFrequencies_; }
    const AtmosphericAbsorption& absorption() const { return absorption_; }
    uint64_t blockSize() const { return blockSize_; }
    uint64_t fftSize() const { return fftSize_; }
    uint64_t binCount() const { return fftSize_ / 2 + 1; }
    double sampleRate() const { return sampleRate_; }
    double minimumDistance() const { return minimumDistance_; }

  private:
    std::vector<double> binFrequencies_;
    AtmosphericAbsorption absorption_;
    uint64_t blockSize_;
    uint64_t fftSize_;
    double sampleRate_;
    double minimumDistance_;
};

// A source's azimuth as stored: into [-pi, pi), +pi becoming -pi.
double wrapAzimuth(double radians);

inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// Wraps an angle into (-pi, pi].
double wrapAngle(double radians);

// 20 log10(x); the smallest normal double for x == 0.
double amplitudeToDecibels(double amplitude);

}  // namespace msm
