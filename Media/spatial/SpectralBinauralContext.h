#pragma once

#include "Media/spatial/BinauralContext.h"
#include "Media/spatial/Vector.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace msm {

// The spectral kind's context: the per-bin ear data and the analysis window.
class SpectralBinauralContext : public BinauralContext {
  public:
    static constexpr double kMinimumDistance = 1.0;

    SpectralBinauralContext(uint64_t blockSize, uint64_t fftSize, uint64_t hop, int standard,
                            double sampleRate, double temperature, double pressure,
                            double humidity);

    std::vector<double> level;          // L per bin, dB
    std::vector<double> levelExponent;  // 0.025 L: exponent of ten of one ear's factor per sin
    std::vector<double> phaseSlope;     // one ear's phase shift, radians per sin
    std::vector<double> inverseLevel;   // 1 / L, or 0 where L is not positive
    std::vector<double> delay;          // interaural time difference at sin = 1, seconds
    Vector<double> window;              // periodic Hann window of N points
    uint64_t hop;
};

inline constexpr double kHeadRadius = 0.0725;                 // metres
inline constexpr double kSpeedOfSound = 335.0;                // metres per second
inline constexpr double kHeadDelay = 0.00021641791044776118;  // head radius / speed of sound

// Resamples the ear tables to the context's bins and fills the per-bin vectors.
void loadEarData(SpectralBinauralContext& context);

// A: the right ear's filter, B: the left ear's; both hold N/2 + 1 bins already.
void earFilters(const SpectralBinauralContext& context, double azimuth, ComplexVector& right,
                ComplexVector& left);

// Per bin: (d_min / d) e^(-alpha_i (d - d_min)), for distances above d_min.
void distanceGains(const SpectralBinauralContext& context, double distance, ComplexVector& out);
void applyDistance(const SpectralBinauralContext& context, const ComplexVector& in,
                   ComplexVector& out, double distance);

// w[i] = 0.5 (1 - cos(2 pi i / N)), i = 0 ... N - 1.
void hannWindow(Vector<double>& window);

}  // namespace msm
