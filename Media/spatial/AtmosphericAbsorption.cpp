/*
 * Splits the absorption formula into a part fixed by the air and a part that depends on frequency.
 * The constructor works out the relaxation frequencies and the strengths of the three loss terms
 * once; coefficient then combines them for a given frequency. compute stores a whole list of
 * results, while attenuation calculates afresh and does not read that list.
 */
#include "Media/spatial/AtmosphericAbsorption.h"

#include <cmath>
#include <iostream>

namespace msm {

namespace {

constexpr double kZeroCelsius = 273.15;
constexpr double kTriplePoint = 273.16;
constexpr double kReferenceTemperature = 293.15;

// Saturation vapour pressure of water relative to one atmosphere; the ISO formula gives about
// 0.023 at 20 degrees Celsius.
double saturationPressureRatio(int standard, double kelvin) {
    if (standard == AtmosphericAbsorption::kISO) {
        return std::pow(10.0, -6.8346 * std::pow(kTriplePoint / kelvin, 1.261) + 4.6151);
    }
    if (standard == AtmosphericAbsorption::kANSI) {
        const double g = kelvin / kTriplePoint;
        const double b = kTriplePoint / kelvin;
        return std::pow(10.0, 10.79586 * (1.0 - b) - 5.02808 * std::log10(g) +
                                  1.50474e-4 * (1.0 - std::pow(10.0, -8.29692 * (g - 1.0))) -
                                  4.2873e-4 * (1.0 - std::pow(10.0, -4.76955 * (b - 1.0))) -
                                  2.2195983);
    }
    // Construction goes on as for dry air.
    std::cerr << "unknown standard: use ISO or ANSI" << std::endl;
    // Zero makes the humidity term h vanish, which leaves an oxygen relaxation frequency of 24 Hz.
    return 0.0;
}

}  // namespace

AtmosphericAbsorption::AtmosphericAbsorption(int standard, double temperature, double pressure,
                                             double humidity)
    : temperature_(temperature), pressure_(pressure), humidity_(humidity) {
    const double kelvin = temperature + kZeroCelsius;
    // Share of water vapour in the air, in per cent. At 20 degrees, 1 atm and 50 per cent humidity
    // h is about 1.15, which gives relaxation frequencies of about 35400 Hz for oxygen and 332 Hz
    // for nitrogen.
    const double h = humidity * saturationPressureRatio(standard, kelvin) / pressure;
    oxygenRelaxation_ = 24.0 + 40400.0 * h * (0.02 + h) / (0.391 + h);
    nitrogenRelaxation_ =
        std::sqrt(kReferenceTemperature / kelvin) *
        (9.0 + 280.0 * h * std::exp(-4.17 * (std::cbrt(kReferenceTemperature / kelvin) - 1.0)));
    classical_ = 1.84e-11 * pressure * std::sqrt(kelvin / kReferenceTemperature);
    const double scale = pressure * std::pow(kelvin / kReferenceTemperature, -2.5);
    oxygen_ = scale * 0.01275 * std::exp(-2239.1 / kelvin);
    nitrogen_ = scale * 0.1068 * std::exp(-3352.0 / kelvin);
}

double AtmosphericAbsorption::coefficient(double frequency) const {
    // The relaxation frequencies are held for 1 atm, so the frequency is scaled by the pressure
    // instead. The strengths carry a factor of pressure to match, and both must change together.
    // The pressure must not be zero.
    const double f = frequency / pressure_;
    const double f2 = f * f;
    return f2 * (classical_ + oxygen_ / (oxygenRelaxation_ + f2 / oxygenRelaxation_) +
                 nitrogen_ / (nitrogenRelaxation_ + f2 / nitrogenRelaxation_));
}

void AtmosphericAbsorption::compute(const std::vector<double>& frequencies) {
    coefficients_.resize(frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i) {
        coefficients_[i] = coefficient(frequencies[i]);
    }
}

double AtmosphericAbsorption::attenuation(double distance, double frequency) const {
    return coefficient(frequency) * distance;
}

}  // namespace msm
