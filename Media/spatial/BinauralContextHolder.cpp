/*
 * Builds the context that matches the requested kind, for blocks of 10 ms and fixed air
 * conditions. An unknown kind leaves the context null and one round per block.
 */
#include "Media/spatial/BinauralContextHolder.h"

#include "Media/spatial/SpectralBinauralContext.h"
#include "Media/spatial/TemporalBinauralContext.h"

namespace ombrel {

namespace {
constexpr double kTemperature = 20.0;
constexpr double kPressure = 1.0;
constexpr double kHumidity = 50.0;
}  // namespace

BinauralContextHolder::BinauralContextHolder(int rate, int loudspeakers, int kind)
    : sampleRate_(rate), kind_(kind), loudspeakers_(loudspeakers) {
    // Integer division drops a remainder: 44100 gives 441 samples, and 22050 gives 220.
    const uint64_t block = static_cast<uint64_t>(rate / 100);
    if (kind == kSpectral) {
        auto context = std::make_unique<msm::SpectralBinauralContext>(
            block, kFFTSize, kHop, msm::AtmosphericAbsorption::kISO, rate, kTemperature, kPressure,
            kHumidity);
        // Must come before the move: the ear data goes into the spectral type, and context_
        // exposes just the base class.
        msm::loadEarData(*context);
        context_ = std::move(context);
        // The inner division truncates first, so 192000 gives 2 rounds and 204800 gives 4.
        roundsPerBlock_ = rate < kSingleCycleRateLimit ? 2 : 2 * (rate / kRatePerCycle);
    } else if (kind == kTemporal) {
        context_ = std::make_unique<msm::TemporalBinauralContext>(
            block, kFFTSize, msm::AtmosphericAbsorption::kISO, rate, kTemperature, kPressure,
            kHumidity);
        roundsPerBlock_ = rate < kSingleCycleRateLimit ? 1 : rate / kRatePerCycle;
    }
}

BinauralContextHolder::~BinauralContextHolder() = default;

}  // namespace ombrel
