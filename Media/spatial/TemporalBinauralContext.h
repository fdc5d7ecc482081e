#pragma once

#include "Media/spatial/BinauralContext.h"

#include <cstdint>

namespace msm {

// The temporal kind's context: the ear model and the air absorption reduced to
// one broadband number each, weighted over frequency.
class TemporalBinauralContext : public BinauralContext {
  public:
    static constexpr double kMinimumDistance = 1.0;

    TemporalBinauralContext(uint64_t blockSize, uint64_t fftSize, int standard, double sampleRate,
                            double temperature, double pressure, double humidity);

    double levelDifference;  // interaural level difference at sin = 1, dB
    double absorption;       // nepers per metre
};

struct EarGains {
    double right;
    double left;
};

double frequencyWeighting(double frequency);
double broadbandLevel(double sampleRate);
double broadbandAbsorption(double sampleRate, double distance);

// (d_min / d) e^(-(d - d_min) absorption)
double distanceGain(const TemporalBinauralContext& context, double distance);
EarGains earGains(const TemporalBinauralContext& context, double azimuth);

}  // namespace msm
