#pragma once

#include <vector>

namespace msm {

// Pure-tone absorption of sound by air after ISO 9613-1, for one temperature,
// pressure and humidity.
class AtmosphericAbsorption {
  public:
    // The two standards differ only in the saturation vapour pressure formula.
    static constexpr int kISO = 0;
    static constexpr int kANSI = 1;

    // temperature in degrees Celsius, pressure in atmospheres, humidity in per cent.
    AtmosphericAbsorption(int standard, double temperature, double pressure, double humidity);

    // Nepers per metre: e^(-coefficient * distance) is the factor on the amplitude.
    double coefficient(double frequency) const;
    void compute(const std::vector<double>& frequencies);
    double attenuation(double distance, double frequency) const;

    const std::vector<double>& coefficients() const { return coefficients_; }
    double oxygenRelaxationFrequency() const { return oxygenRelaxation_; }
    double nitrogenRelaxationFrequency() const { return nitrogenRelaxation_; }

  private:
    double temperature_;
    double pressure_;
    double humidity_;
    double oxygenRelaxation_;    // Hz at 1 atm
    double nitrogenRelaxation_;  // Hz at 1 atm
    double classical_;
    double oxygen_;
    double nitrogen_;
    std::vector<double> coefficients_;
};

}  // namespace msm
