/*
 * Reduces a frequency-dependent ear table and air absorption to two broadband numbers, then turns
 * those into gains for a distance and an azimuth. Both reductions integrate squared, weighted
 * amplitudes over the same grid and divide by the integral of the squared weighting alone. The
 * context computes them once on construction, so the gain functions cost only a few operations per
 * call.
 */
#include "Media/spatial/TemporalBinauralContext.h"

#include "Media/spatial/EarTables.h"

#include <array>
#include <cmath>

namespace msm {

namespace {

// The coefficients apply to the offset from the knot, not to the frequency itself, and hold up to
// the next segment's knot.
struct SplineSegment {
    double knot;  // Hz
    double cubic;
    double square;
    double linear;
    double constant;
};

// A frequency-weighting curve, 1 at 1000 Hz, as a cubic spline. The first and
// last segments are zero; the last knot (20000 Hz) is never reached.
constexpr std::array<SplineSegment, 29> kWeighting = {{
    {20, 0, 0, 0, 0},
    {25, -7.13750180932584e-08, 1.38521540526306e-05, 0.000436063245246923, 0.00374183799365858},
    {31.5, -3.2550178183191e-08, 1.24603411998121e-05, 0.000607094464387801, 0.00714190123214337},
    {40, -7.93978478628283e-08, 1.16303116561407e-05, 0.000811865013663399, 0.0131824739529493},
    {50, -2.07106224142891e-08, 9.24837622025585e-06, 0.00102065189242736, 0.0223847574073346},
    {63, -2.23254526831704e-08, 8.44066194609857e-06, 0.00125060938858997, 0.0371707063526694},
    {80, -6.56589200013691e-08, 7.30206385925688e-06, 0.00151823572728101, 0.0607607323120889},
    {100, -2.50667155379237e-08, 3.36252865917474e-06, 0.00173152757764965, 0.093521001041401},
    {125, 6.03066462041859e-09, 1.48252499383046e-06, 0.00185265391897478, 0.138519103464346},
    {160, -2.56456667007029e-08, 2.11574477897441e-06, 0.00197859336102295, 0.205436648491506},
    {200, -2.00841897087572e-11, -9.61735225109937e-07, 0.00202475374317753, 0.286324251909938},
    {250, -2.5559601728846e-10, -9.64747853566251e-07, 0.00192842958924372, 0.385155090482326},
    {315, -6.8091191934066e-09, -1.0145890769375e-06, 0.00179977268876097, 0.506356761045602},
    {400, 6.37747604751902e-09, -2.75091447125618e-06, 0.00147970488716451, 0.647825383184761},
    {500, -7.3557180412314e-10, -8.37671657000477e-07, 0.00112084627433884, 0.774664203236169},
    {630, -1.45174012811593e-09, -1.1245446606085e-06, 0.000865758153049676, 0.904601516643252},
    {800, -1.13259969372492e-09, -1.86493212594763e-06, 0.000357547099335134, 1.01214866272068},
    {1000, 5.60000345293993e-09, -2.54449194218258e-06, -0.000524337714290907, 1},
    {1250, 1.76184264357244e-11, 1.65551064752237e-06, -0.000746583037955961, 0.797384878993048},
    {1600, -1.63109221762273e-09, 1.67400999527988e-06, 0.000418749187024825, 0.739636260063384},
    {2000, -1.70045224227732e-10, -2.83300665867396e-07, 0.000975032918789817, 1.07058763219024},
    {2500, 1.09058344601431e-10, -5.38368502208995e-07, 0.000564198334751622, 1.46602327208983},
    {3150, 7.16756779729871e-11, -3.25704730236204e-07, 2.55073366224243e-06, 1.63524164538125},
    {4000, 7.16786672502721e-11, -1.42931751405087e-07, -0.000395790275732855, 1.44610592713366},
    {5000, 4.62441946824692e-12, 7.2104250345729e-08, -0.000466617776792214, 0.979062567245993},
    {6300, -1.31368362372664e-11, 9.0139486271892e-08, -0.000255700919189306, 0.504475490072136},
    {8000, -1.64279286854554e-12, 2.31416214618332e-08, -6.31230360419734e-05, 0.265745766342393},
    {10000, -1.64279286854554e-12, 1.328486425056e-08, 9.72993538281282e-06, 0.218923837157415},
    {19999, 0, 0, 0, 0},
}};

constexpr double kWeightingTop = 20000.0;
constexpr int kGridIntervals = 100;
// One fortieth: L decibels are an amplitude ratio of 10^(L/20), and each ear takes half of that
// exponent.
constexpr double kLevelExponentPerDecibel = 0.025;

// The grid of the ear table over the audible band: f_i = i * f_max / 100.
std::array<double, kGridIntervals + 1> weightingGrid(double sampleRate) {
    const double half = sampleRate / 2.0;
    // Ends the grid at 20000 Hz or at half the sample rate cut to whole hertz: 44100 Hz gives
    // steps of 200 Hz, 16000 Hz steps of 80 Hz.
    const double top = half >= kWeightingTop ? kWeightingTop : std::trunc(half);
    std::array<double, kGridIntervals + 1> grid{};
    for (int i = 0; i <= kGridIntervals; ++i) {
        grid[i] = static_cast<double>(i) * top / kGridIntervals;
    }
    return grid;
}

// Trapezoid sum over the grid.
template <typename F>
double integrate(const std::array<double, kGridIntervals + 1>& grid, F y) {
    double sum = 0.0;
    // Each right-hand value is carried over as the next left-hand one, so y runs once per grid
    // point.
    double previous = y(0);
    for (int i = 0; i < kGridIntervals; ++i) {
        const double next = y(i + 1);
        sum += (previous + next) / 2.0 * (grid[i + 1] - grid[i]);
        previous = next;
    }
    return sum;
}

}  // namespace

double frequencyWeighting(double frequency) {
    size_t e = 0;
    // Finds the last segment whose knot is not above the frequency. Below the first knot e stays 0
    // and the zero coefficients give 0; at 1000 Hz x is 0 and the constant gives 1.
    while (e + 1 < kWeighting.size() && kWeighting[e + 1].knot <= frequency) {
        ++e;
    }
    const auto& s = kWeighting[e];
    const double x = frequency - s.knot;
    return s.cubic * x * x * x + s.square * x * x + s.linear * x + s.constant;
}

// Squaring turns the exponent L/40 into L/20, so the final 20 log10 leads back to decibels: a
// table holding 6 dB throughout would give a quotient of 10^0.3 and a result of 6.
double broadbandLevel(double sampleRate) {
    const auto grid = weightingGrid(sampleRate);
    const auto weighted = integrate(grid, [&](int i) {
        const double g = std::pow(10.0, kInterauralLevelDifference[i] / 40.0);
        const double gw = g * frequencyWeighting(grid[i]);
        return gw * gw;
    });
    const auto reference = integrate(grid, [&](int i) {
        const double w = frequencyWeighting(grid[i]);
        return w * w;
    });
    return 20.0 * std::log10(weighted / reference);
}

// The square of e^(-a d) is e^(-2 a d), so the negative logarithm over 2d recovers a. The distance
// must be above zero, and it affects the result, because strongly absorbed frequencies count for
// less the farther the sound travels.
double broadbandAbsorption(double sampleRate, double distance) {
    const auto grid = weightingGrid(sampleRate);
    const auto weighted = integrate(grid, [&](int i) {
        const double f2 = grid[i] * grid[i];
        // ISO 9613-1 amplitude factor at 20 degrees C, 1 atm and 50 % humidity.
        const double c = std::exp(
            -f2 *
            (1.1552236553355732e-6 / (f2 * 0.003013405183890337 + 331.85049436630686) +
             6.142410795258016e-6 / (f2 * 0.000028237532164534337 + 35413.85961681085) + 1.84e-11) *
            distance);
        const double cw = c * frequencyWeighting(grid[i]);
        return cw * cw;
    });
    const auto reference = integrate(grid, [&](int i) {
        const double w = frequencyWeighting(grid[i]);
        return w * w;
    });
    return -std::log(weighted / reference) / (2.0 * distance);
}

// The temperature, pressure and humidity go only to the base; broadbandAbsorption has its own
// fixed coefficients. Absorption is taken over one metre and then used for every distance.
TemporalBinauralContext::TemporalBinauralContext(uint64_t blockSize, uint64_t fftSize, int standard,
                                                 double sampleRate, double temperature,
                                                 double pressure, double humidity)
    : BinauralContext(blockSize, fftSize, standard, sampleRate, temperature, pressure, humidity,
                      kMinimumDistance),
      levelDifference(broadbandLevel(sampleRate)),
      absorption(broadbandAbsorption(sampleRate, 1.0)) {}

double distanceGain(const TemporalBinauralContext& context, double distance) {
    const double dMin = context.minimumDistance();
    return (dMin / distance) * std::exp(-(distance - dMin) * context.absorption);
}

// The gains are reciprocal, so their ratio carries the whole level difference. For 8 dB at sin = 1
// the right ear gets 10^0.2 = 1.585 and the left 0.631, a ratio of 2.512 or 8 dB; at azimuth 0
// both are 1.
EarGains earGains(const TemporalBinauralContext& context, double azimuth) {
    const double right =
        std::pow(10.0, context.levelDifference * kLevelExponentPerDecibel * std::sin(azimuth));
    return {right, 1.0 / right};
}

}  // namespace msm
