/*
 * Turns the ear tables into per-bin data and derives filters and distance gains from it. The
 * constructor fills only the window; loadEarData must run before earFilters, which otherwise finds
 * no bins and writes nothing. After that the context is only read, and the filters depend on
 * nothing but the azimuth, the gains on nothing but the distance.
 */
#include "Media/spatial/SpectralBinauralContext.h"

#include "Media/spatial/EarTables.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace msm {

namespace {

constexpr double kLevelExponentPerDecibel = 0.025;  // half the level difference, as amplitude
constexpr double kTableSpan = 100.0;

// Reads 0 past the end, because resample also asks for j + 1 at its last bin, where that value has
// practically no weight.
double tableValue(const std::array<double, kEarTablePoints>& table, size_t j) {
    return j < kEarTablePoints ? table[j] : 0.0;
}

// Linear interpolation of a table whose last point is the Nyquist frequency.
std::vector<double> resample(const std::array<double, kEarTablePoints>& table, uint64_t bins) {
    std::vector<double> values(bins);
    // With 257 bins the step is 100 / 256 = 0.390625, so bin 3 falls at 1.171875 and mixes points
    // 1 and 2 with t = 0.171875. A single bin gets step 0 instead of a division by zero.
    const double step = bins > 1 ? kTableSpan / static_cast<double>(bins - 1) : 0.0;
    for (uint64_t k = 0; k < bins; ++k) {
        const double p = step * static_cast<double>(k);
        const auto j = static_cast<size_t>(std::floor(p));
        const double t = p - static_cast<double>(j);
        values[k] = tableValue(table, j) * (1.0 - t) + tableValue(table, j + 1) * t;
    }
    return values;
}

// Gives 1 at dMin. The formula is meant for distances from there up: a smaller one would amplify,
// and 0 would divide by zero.
double gainFor(const SpectralBinauralContext& context, double distance, size_t bin) {
    const double dMin = context.minimumDistance();
    return (dMin / distance) *
           std::exp(-context.absorption().coefficients()[bin] * (distance - dMin));
}

}  // namespace

SpectralBinauralContext::SpectralBinauralContext(uint64_t blockSize, uint64_t fftSize, uint64_t hop,
                                                 int standard, double sampleRate,
                                                 double temperature, double pressure,
                                                 double humidity)
    : BinauralContext(blockSize, fftSize, standard, sampleRate, temperature, pressure, humidity,
                      kMinimumDistance),
      window(fftSize),
      hop(hop) {
    hannWindow(window);
}

// Dividing by N rather than N - 1 makes windows half a frame apart sum to 1: for N = 4 the values
// are 0, 0.5, 1, 0.5, and 0 + 1 = 0.5 + 0.5 = 1.
void hannWindow(Vector<double>& window) {
    const double n = static_cast<double>(window.size());
    for (uint64_t i = 0; i < window.size(); ++i) {
        window[i] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
    }
}

void loadEarData(SpectralBinauralContext& context) {
    const uint64_t bins = context.binCount();
    const auto levels = resample(kInterauralLevelDifference, bins);
    const auto factors = resample(kInterauralTimeFactor, bins);
    const auto& frequencies = context.binFrequencies();
    context.level = levels;
    context.levelExponent.resize(bins);
    context.phaseSlope.resize(bins);
    context.inverseLevel.resize(bins);
    context.delay.resize(bins);
    for (uint64_t i = 0; i < bins; ++i) {
        context.levelExponent[i] = levels[i] * kLevelExponentPerDecibel;
        context.inverseLevel[i] =
            levels[i] > std::numeric_limits<double>::epsilon() ? 1.0 / levels[i] : 0.0;
        // Half of the full phase difference 2 pi f times the delay, since each ear is shifted by
        // this amount in opposite directions.
        context.phaseSlope[i] = frequencies[i] * std::numbers::pi * factors[i] * kHeadDelay;
        context.delay[i] = factors[i] * kHeadDelay;
    }
}

// The left filter is the reciprocal of the right one, so the two ears share the difference
// equally. For a level of 20 dB and sin = 1 the exponent is 0.5: right gets 3.16, left 0.316, a
// ratio of 10, which is 20 dB. At azimuth 0 both filters are 1.
void earFilters(const SpectralBinauralContext& context, double azimuth, ComplexVector& right,
                ComplexVector& left) {
    static const double kLn10 = std::log(10.0);
    const double s = std::sin(azimuth);
    const uint64_t bins =
        right.size() < context.levelExponent.size() ? right.size() : context.levelExponent.size();
    for (uint64_t i = 0; i < bins; ++i) {
        const double g = std::exp(context.levelExponent[i] * s * kLn10);
        const double phi = context.phaseSlope[i] * s;
        const double c = std::cos(phi);
        const double sn = std::sin(phi);
        right[i] = {g * c, g * sn};
        left[i] = {c / g, -sn / g};
    }
}

void distanceGains(const SpectralBinauralContext& context, double distance, ComplexVector& out) {
    for (uint64_t i = 0; i < out.size(); ++i) {
        out[i] = {gainFor(context, distance, i), 0.0};
    }
}

void applyDistance(const SpectralBinauralContext& context, const ComplexVector& in,
                   ComplexVector& out, double distance) {
    for (uint64_t i = 0; i < out.size(); ++i) {
        out[i] = in[i] * gainFor(context, distance, i);
    }
}

}  // namespace msm
