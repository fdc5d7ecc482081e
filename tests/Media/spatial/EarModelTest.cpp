/*
 * Checks the frequency-dependent ear model twice: directly on its tables and filters, then through
 * rendered tones. makeContext builds the same 1024-sample, 48 kHz context for each test and runs
 * loadEarData on it before earFilters reads the tables. The tables hold a level in decibels and a
 * delay in seconds per bin; the filters split both evenly between the ears, scaled by the sine of
 * the azimuth. The tone cases close the loop by measuring level and lag on rendered output and
 * comparing them with those tables.
 */
#include "Media/spatial/EarTables.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "SpatialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using msm::ComplexVector;
using msm::SpectralBinauralContext;

// A frame of 1024 gives 1024 / 2 + 1 = 513 bins spaced 46.875 Hz apart, hence the 513 entries of
// the vectors below.
SpectralBinauralContext makeContext() {
    SpectralBinauralContext context(480, 1024, 512, msm::AtmosphericAbsorption::kISO, 48000.0, 20.0,
                                    1.0, 50.0);
    msm::loadEarData(context);
    return context;
}

TEST(SpectralEarModel, TablesAreResampledToTheBins) {
    const auto context = makeContext();
    ASSERT_EQ(context.level.size(), 513u);
    EXPECT_NEAR(context.delay[1] / msm::kHeadDelay, 0.6706486281907402, 1e-13);
    EXPECT_NEAR(context.level[1], 0.044679065605504296, 1e-13);
    // The last bin, at 24 kHz, takes table entry 100 unchanged, so no interpolation error has to
    // be allowed for.
    EXPECT_DOUBLE_EQ(context.level[512], msm::kInterauralLevelDifference[100]);
    EXPECT_DOUBLE_EQ(context.delay[512], msm::kInterauralTimeFactor[100] * msm::kHeadDelay);
    EXPECT_NEAR(context.level[21], 7.702946411798112, 1e-12);
    EXPECT_NEAR(context.delay[21] / msm::kHeadDelay, 3.3337563985331875, 1e-12);
    EXPECT_DOUBLE_EQ(context.levelExponent[21], 0.025 * context.level[21]);
    EXPECT_DOUBLE_EQ(context.inverseLevel[21], 1.0 / context.level[21]);
    // Bin 0 holds a plain 0 instead of a reciprocal, which keeps the entry finite.
    EXPECT_EQ(context.inverseLevel[0], 0.0);
    EXPECT_DOUBLE_EQ(msm::kHeadDelay, msm::kHeadRadius / msm::kSpeedOfSound);
}

TEST(SpectralEarModel, FiltersAtBin21ForASourceOnTheRight) {
    const auto context = makeContext();
    ComplexVector right(513), left(513);
    msm::earFilters(context, std::numbers::pi / 2.0, right, left);
    // Half of the 7.703 dB goes to this ear as gain: 10^(0.025 * 7.703) = 1.558, or 3.85 dB. The
    // other ear gets the reciprocal.
    EXPECT_NEAR(std::abs(right[21]), 1.5580222671728674, 1e-12);
    EXPECT_NEAR(20.0 * std::log10(std::abs(right[21])), 3.85, 0.005);
    EXPECT_NEAR(std::arg(right[21]), 2.231194907108782, 1e-12);
    EXPECT_NEAR(std::abs(left[21]), 1.0 / 1.5580222671728674, 1e-12);
    // The phase difference between the ears is the interaural time difference.
    const double itd =
        (std::arg(right[21]) - std::arg(left[21])) / (2 * std::numbers::pi * 984.375);
    // Both phases lie within half a turn, so their difference needs no unwrapping: 2 * 2.2312 / (2
    // pi * 984.375) is 721.5 microseconds.
    EXPECT_NEAR(itd * 1e6, 721.5, 0.05);
}

TEST(SpectralEarModel, FilterSymmetries) {
    const auto context = makeContext();
    ComplexVector a(513), b(513), a2(513), b2(513);
    // The sine is 0 at both angles, up to rounding at -pi, so neither ear may be changed.
    for (double azimuth : {0.0, -std::numbers::pi}) {
        msm::earFilters(context, azimuth, a, b);
        for (uint64_t i = 0; i < 513; ++i) {
            EXPECT_NEAR(std::abs(a[i] - 1.0), 0.0, 1e-12);
            EXPECT_NEAR(std::abs(b[i] - 1.0), 0.0, 1e-12);
        }
    }
    msm::earFilters(context, std::numbers::pi / 2.0, a, b);
    // Mirroring the azimuth flips the sign of the sine, which swaps the ears: the right filter at
    // -90 degrees is the left one at +90.
    msm::earFilters(context, -std::numbers::pi / 2.0, a2, b2);
    EXPECT_EQ(a[0], std::complex<double>(1.0, 0.0));
    for (uint64_t i = 0; i < 513; ++i) {
        EXPECT_NEAR(std::abs(a2[i] - b[i]), 0.0, 1e-12) << i;
    }
    // Only the sine enters: theta and pi - theta sound alike.
    msm::earFilters(context, 0.3, a, b);
    msm::earFilters(context, std::numbers::pi - 0.3, a2, b2);
    for (uint64_t i = 0; i < 513; ++i) {
        EXPECT_NEAR(std::abs(a2[i] - a[i]), 0.0, 1e-9) << i;
    }
}

TEST(SpectralEarModel, WindowAndDistanceGains) {
    const auto context = makeContext();
    EXPECT_EQ(context.window[0], 0.0);
    EXPECT_DOUBLE_EQ(context.window[256], 0.5);
    EXPECT_DOUBLE_EQ(context.window[512], 1.0);
    // Frames overlap by half, so window values 512 samples apart must add to 1 for overlap-added
    // frames to keep their level.
    for (uint64_t i = 0; i < 512; ++i) {
        EXPECT_NEAR(context.window[i] + context.window[i + 512], 1.0, 1e-15);
    }
    ComplexVector gains(513);
    msm::distanceGains(context, 2.0, gains);
    // Bin 0 has no absorption, which leaves 1 / distance = 0.5. At bin 300 absorption acts over
    // the distance beyond 1, hence exp(-alpha * (2 - 1)).
    EXPECT_EQ(gains[0], std::complex<double>(0.5, 0.0));
    const auto& alpha = context.absorption().coefficients();
    EXPECT_DOUBLE_EQ(gains[300].real(), 0.5 * std::exp(-alpha[300]));
    ComplexVector in(513), out(513);
    in.fill({2.0, -1.0});
    msm::applyDistance(context, in, out, 2.0);
    // The real part of (2 - i) * gain equals 2 * gain only if the gain has no imaginary part.
    EXPECT_DOUBLE_EQ(out[300].real(), 2.0 * gains[300].real());
}

struct ToneCase {
    uint64_t bin;  // the tone sits at this bin's centre
    double azimuth;
};

void PrintTo(const ToneCase& c, std::ostream* os) {
    *os << "bin " << c.bin << " at " << c.azimuth << " rad";
}

// A pure tone rendered through the whole engine: the ears differ in level by
// L(f) sin(azimuth) and in time by K(f) (a / c) sin(azimuth).
class PureTone : public ::testing::TestWithParam<ToneCase> {};

TEST_P(PureTone, InterauralDifferencesFollowTheEarModel) {
    const auto param = GetParam();
    const auto context = makeContext();
    const double frequency = context.binFrequencies()[param.bin];
    const size_t length = 480 * 100;
    const auto ears =
        spatial_test::renderOne(480, 1, spatial_test::tone(frequency, length), param.azimuth, 1.0);
    // Leaves out the start-up delay and the tail, so both ears are measured on the steady tone.
    const size_t from = 8000, to = length - 2000;

    const double s = std::sin(param.azimuth);
    const double levelDifference = 20.0 * std::log10(spatial_test::rms(ears.right, from, to) /
                                                     spatial_test::rms(ears.left, from, to));
    EXPECT_NEAR(levelDifference, context.level[param.bin] * s, 0.02);

    // Cross-correlation over less than half a period, peak refined by a parabola.
    const double period = 48000.0 / frequency;
    // A wider search could settle on the peak one period away. Bin 21 has a period of 48.8
    // samples, so reach is 23: a source at 90 degrees would lag by 34.6 samples and be missed,
    // while the case at 30 degrees lags by 17.3.
    const int reach = static_cast<int>(period / 2.0) - 1;
    auto correlation = [&](int lag) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) {
            // A positive lag means that the left ear hears the sound later. A negative lag wraps
            // in unsigned arithmetic and still lands on i + |lag|; from is larger than reach, so
            // the index stays above 0.
            sum += ears.left[i] * ears.right[i - lag];
        }
        return sum;
    };
    int best = -reach;
    for (int lag = -reach; lag <= reach; ++lag) {
        if (correlation(lag) > correlation(best)) {
            best = lag;
        }
    }
    const double c0 = correlation(best - 1), c1 = correlation(best), c2 = correlation(best + 1);
    // One sample is 20.8 microseconds, far coarser than the tolerance of 1, so the vertex of a
    // parabola through three neighbouring values supplies the fractional lag.
    const double lag = best + 0.5 * (c0 - c2) / (c0 - 2.0 * c1 + c2);
    const double expectedSeconds = context.delay[param.bin] * s;
    EXPECT_NEAR(lag / 48000.0 * 1e6, expectedSeconds * 1e6, 1.0);  // microseconds
}

INSTANTIATE_TEST_SUITE_P(BinsAndAzimuths, PureTone,
                         ::testing::Values(ToneCase{10, std::numbers::pi / 2.0},
                                           ToneCase{10, -std::numbers::pi / 3.0}, ToneCase{10, 0.0},
                                           ToneCase{21, std::numbers::pi / 6.0}, ToneCase{21, -0.4},
                                           ToneCase{40, 0.2}));

}  // namespace
