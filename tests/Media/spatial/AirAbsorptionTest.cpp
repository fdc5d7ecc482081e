/*
 * Checks the air absorption model against published attenuation values and fixed reference
 * numbers, then checks how a binaural context applies that model to its transform bins. Most tests
 * build the air directly from a standard, temperature, pressure and humidity. The context tests
 * pass the same conditions through its constructor and read the result back by bin. Two small
 * angle and decibel helpers are covered at the end.
 */
#include "Media/spatial/AtmosphericAbsorption.h"
#include "Media/spatial/BinauralContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using msm::AtmosphericAbsorption;
using msm::BinauralContext;

// This is 20 / ln 10, rounded. The model gives nepers per metre, so 5.370e-4 at 1000 Hz becomes
// 5.370e-4 * 8.686 * 1000 = 4.66 dB per kilometre.
constexpr double kNepersToDecibels = 8.686;

struct TableValue {
    double frequency;  // Hz
    double decibelsPerKilometre;
    double rounding;  // half a unit of the table's last digit
};

// Published pure-tone values at 20 degrees C, 50 % humidity and 101.325 kPa.
class IsoTable : public ::testing::TestWithParam<TableValue> {};

TEST_P(IsoTable, MatchesThePublishedAttenuation) {
    const auto value = GetParam();
    AtmosphericAbsorption air(AtmosphericAbsorption::kISO, 20.0, 1.0, 50.0);
    const double dbPerKm = air.coefficient(value.frequency) * kNepersToDecibels * 1000.0;
    EXPECT_NEAR(dbPerKm, value.decibelsPerKilometre, value.rounding);
}

INSTANTIATE_TEST_SUITE_P(TwentyDegreesHalfHumidity, IsoTable,
                         ::testing::Values(TableValue{1000, 4.66, 0.005},
                                           TableValue{2000, 9.89, 0.005},
                                           TableValue{4000, 29.7, 0.05},
                                           TableValue{8000, 105.3, 0.05}));

TEST(AtmosphericAbsorption, RelaxationFrequenciesAndCoefficients) {
    AtmosphericAbsorption air(AtmosphericAbsorption::kISO, 20.0, 1.0, 50.0);
    EXPECT_NEAR(air.oxygenRelaxationFrequency(), 35413.86, 0.01);
    EXPECT_NEAR(air.nitrogenRelaxationFrequency(), 331.85, 0.01);
    EXPECT_NEAR(air.coefficient(1000), 5.370e-4, 5e-7);
    EXPECT_NEAR(air.coefficient(10000), 0.018287, 5e-7);
    EXPECT_NEAR(air.coefficient(20000), 0.060345, 5e-7);
    EXPECT_DOUBLE_EQ(air.attenuation(3.0, 1000), 3.0 * air.coefficient(1000));
}

TEST(AtmosphericAbsorption, AnsiDiffersOnlyInTheVapourPressure) {
    AtmosphericAbsorption iso(AtmosphericAbsorption::kISO, 20.0, 1.0, 50.0);
    AtmosphericAbsorption ansi(AtmosphericAbsorption::kANSI, 20.0, 1.0, 50.0);
    // The two standards stay within 1 % of each other here, so the ratio alone could not tell them
    // apart. The relaxation frequency below proves that the choice has an effect.
    EXPECT_NEAR(ansi.coefficient(4000) / iso.coefficient(4000), 1.0, 0.01);
    EXPECT_NE(ansi.oxygenRelaxationFrequency(), iso.oxygenRelaxationFrequency());
}

TEST(AtmosphericAbsorption, UnknownStandardWarnsOnceAndBehavesAsDryAir) {
    ::testing::internal::CaptureStderr();
    // The 2 is neither of the known standards. The warning is printed during construction, so
    // capturing must already be on, and the exact comparison also rules out a second line.
    BinauralContext context(480, 1024, 2, 48000, 20.0, 1.0, 50.0, 1.0);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(warning, "unknown standard: use ISO or ANSI\n");

    AtmosphericAbsorption dry(AtmosphericAbsorption::kISO, 20.0, 1.0, 0.0);
    // The context was given 50 % humidity, yet it must match ISO air at 0 %: with an unknown
    // standard the humidity has no effect.
    EXPECT_DOUBLE_EQ(context.absorption().coefficient(5000), dry.coefficient(5000));
}

TEST(BinauralContext, BinFrequenciesAndPerBinAbsorption) {
    BinauralContext context(480, 1024, AtmosphericAbsorption::kISO, 48000, 20.0, 1.0, 50.0, 1.0);
    const auto& f = context.binFrequencies();
    // A 1024-point transform of real input has 1024 / 2 + 1 = 513 bins, spaced 48000 / 1024 =
    // 46.875 Hz apart. The last one is therefore 24000 Hz, and bin 21 is the 984.375 Hz used
    // below.
    ASSERT_EQ(f.size(), 513u);
    EXPECT_EQ(f[0], 0.0);
    EXPECT_EQ(f[1], 46.875);
    EXPECT_EQ(f[512], 24000.0);
    ASSERT_EQ(context.absorption().coefficients().size(), 513u);
    EXPECT_EQ(context.absorption().coefficients()[0], 0.0);
    EXPECT_DOUBLE_EQ(context.absorption().coefficients()[21],
                     context.absorption().coefficient(984.375));
}

TEST(BinauralContext, AngleAndDecibelUtilities) {
    // Angles wrap into the range from -pi, excluded, to pi, included. 3 pi / 2 loses a full turn
    // and becomes -pi / 2, while -pi itself maps to pi, so one direction has just one value.
    EXPECT_DOUBLE_EQ(msm::wrapAngle(3.0 * std::numbers::pi / 2.0), -std::numbers::pi / 2.0);
    EXPECT_DOUBLE_EQ(msm::wrapAngle(std::numbers::pi), std::numbers::pi);
    EXPECT_DOUBLE_EQ(msm::wrapAngle(-std::numbers::pi), std::numbers::pi);
    EXPECT_DOUBLE_EQ(msm::amplitudeToDecibels(10.0), 20.0);
    EXPECT_EQ(msm::amplitudeToDecibels(0.0), std::numeric_limits<double>::min());
}

}  // namespace
