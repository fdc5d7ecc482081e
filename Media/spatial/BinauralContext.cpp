/*
 * Works out the frequency of each FFT bin and the air absorption at it once, for later sharing,
 * and supplies the angle and level conversions.
 */
#include "Media/spatial/BinauralContext.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace msm {

BinauralContext::BinauralContext(uint64_t blockSize, uint64_t fftSize, int standard,
                                 double sampleRate, double temperature, double pressure,
                                 double humidity, double minimumDistance)
    : binFrequencies_(fftSize / 2 + 1),
      absorption_(standard, temperature, pressure, humidity),
      blockSize_(blockSize),
      fftSize_(fftSize),
      sampleRate_(sampleRate),
      minimumDistance_(minimumDistance) {
    // 48000 Hz with 1024 points gives 46.875 Hz per bin and 513 bins, the last at 24000 Hz. A size
    // of 0 leaves one bin at 0 Hz.
    const double spacing = fftSize ? sampleRate / static_cast<double>(fftSize) : 0.0;
    for (size_t i = 0; i < binFrequencies_.size(); ++i) {
        binFrequencies_[i] = spacing * static_cast<double>(i);
    }
    absorption_.compute(binFrequencies_);
}

double wrapAzimuth(double radians) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // fmod keeps the sign of its first argument, so each sign needs its own shift: 3pi/2 becomes
    // -pi/2, and -3pi/2 becomes pi/2.
    if (radians > 0.0) {
        return std::fmod(radians + std::numbers::pi, kTwoPi) - std::numbers::pi;
    }
    const double c = std::fmod(radians - std::numbers::pi, kTwoPi) + std::numbers::pi;
    // An input of -pi comes out of the shift as +pi, which the half-open range excludes.
    return c == std::numbers::pi ? -std::numbers::pi : c;
}

double wrapAngle(double radians) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // The floor brings either sign into one turn from 0; values above pi then move down a turn,
    // while pi itself stays.
    double wrapped = radians - kTwoPi * std::floor(radians / kTwoPi);
    if (wrapped > std::numbers::pi) {
        wrapped -= kTwoPi;
    }
    return wrapped;
}

double amplitudeToDecibels(double amplitude) {
    if (amplitude == 0.0) {
        return std::numeric_limits<double>::min();
    }
    return 20.0 * std::log10(amplitude);
}

}  // namespace msm
