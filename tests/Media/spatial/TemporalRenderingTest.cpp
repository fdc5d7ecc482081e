/*
 * Checks the time-domain renderer from its formulas up to whole rendered signals. The first tests
 * compare the level, absorption, weighting and gain functions with known values; later ones render
 * noise and expect the same functions to predict the measured levels. This renderer applies plain
 * gains to the signal, so level ratios can be held to 1e-9. The speaker pair tests call prepare()
 * before transform(), because prepare() sets the matrix that transform() applies, and they capture
 * stderr to read the trace.
 */
#include "Media/spatial/GaussianNoise.h"
#include "Media/spatial/TemporalBinauralContext.h"
#include "Media/spatial/TemporalSampleSpatializerImpl.h"
#include "Media/spatial/TemporalSpeaker.h"
#include "Media/spatial/TemporalSpeakerPair.h"
#include "SpatialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

using msm::TemporalBinauralContext;

TEST(TemporalContext, BroadbandValuesOfTheEarModelAndTheAir) {
    struct Case {
        double rate, level, absorption;
    };
    // The tolerances are half a unit in the last digit of the expected figures: 5e-5 for four
    // decimals, 5e-8 for seven.
    for (const Case c : {Case{48000, 20.5071, 0.0065198}, Case{16000, 24.1469, 0.0028431}}) {
        EXPECT_NEAR(msm::broadbandLevel(c.rate), c.level, 5e-5) << c.rate;
        EXPECT_NEAR(msm::broadbandAbsorption(c.rate, 1.0), c.absorption, 5e-8) << c.rate;
    }
}

// The weight is relative to 1000 Hz, where it is exactly 1, and drops to exactly 0 at both ends of
// the band.
TEST(TemporalContext, FrequencyWeighting) {
    struct Case {
        double frequency, weight;
    };
    for (const Case c :
         {Case{1000, 1.0}, Case{3150, 1.63524164538125}, Case{100, 0.093521001041401},
          Case{10, 0.0}, Case{19999, 0.0}, Case{30000, 0.0}}) {
        EXPECT_DOUBLE_EQ(msm::frequencyWeighting(c.frequency), c.weight) << c.frequency;
    }
}

TEST(TemporalContext, EarAndDistanceGains) {
    TemporalBinauralContext context(480, 1024, msm::AtmosphericAbsorption::kISO, 48000, 20, 1, 50);
    const auto right = msm::earGains(context, std::numbers::pi / 2.0);
    // Each ear takes half of the level difference in decibels, hence the 40 in place of 20:
    // 10^(20.5071 / 40) is about 3.256 on the near side. The far ear gets the reciprocal, about
    // 0.307, so the ratio between them carries the full 20.5 dB.
    EXPECT_NEAR(right.right, std::pow(10.0, 20.5071 / 40.0), 1e-4);
    EXPECT_NEAR(right.right, 3.26, 0.005);
    EXPECT_DOUBLE_EQ(right.left, 1.0 / right.right);
    const auto ahead = msm::earGains(context, 0.0);
    EXPECT_EQ(ahead.right, 1.0);
    EXPECT_EQ(ahead.left, 1.0);
    EXPECT_EQ(msm::distanceGain(context, 1.0), 1.0);
    // The gain is exp(-absorption * (d - 1)) / d, with distance 1 as the reference where it equals
    // 1. At distance 3 that leaves two units of air and a third of the amplitude.
    EXPECT_DOUBLE_EQ(msm::distanceGain(context, 3.0), std::exp(-2.0 * context.absorption) / 3.0);
}

TEST(GaussianNoise, HasZeroMeanAndTheAskedDeviation) {
    std::srand(1);
    msm::Vector<double> unit(20000);
    msm::gaussianNoise(unit);
    double mean = 0.0, square = 0.0;
    for (double v : unit) {
        mean += v / unit.size();
        square += v * v / unit.size();
    }
    // With 20000 draws the mean has a standard error of about 0.007, so 0.03 leaves roughly four
    // of them as margin.
    EXPECT_NEAR(mean, 0.0, 0.03);
    EXPECT_NEAR(std::sqrt(square - mean * mean), 1.0, 0.03);
    double scaled = 0.0;
    for (int i = 0; i < 20000; ++i) {
        const double v = msm::gaussianNoise(0.25);
        scaled += v * v / 20000;
    }
    EXPECT_NEAR(std::sqrt(scaled), 0.25, 0.01);
}

// The counts fit the block size divided by the second argument, rounded down but never below one:
// 160 / 1024 gives 1, and 320 / 100 gives 3.
TEST(TemporalRendering, IterationsPerProcess) {
    EXPECT_EQ(msm::TemporalSampleSpatializerImpl(160, 1024, 16000).iterations(), 1u);
    EXPECT_EQ(msm::TemporalSampleSpatializerImpl(320, 100, 32000).iterations(), 3u);
}

TEST(TemporalRendering, EarsGetTheBroadbandLevelDifference) {
    const auto input = spatial_test::noise(480 * 40, 4);
    const auto ears = spatial_test::renderOne(480, 0, input, std::numbers::pi / 2.0, 1.0);
    // The span starts at 3000 to leave out the silent pre-roll. Both ears are scaled copies of one
    // signal, so the noise itself cancels in the ratio.
    const double ratio =
        spatial_test::rms(ears.right, 3000, 15000) / spatial_test::rms(ears.left, 3000, 15000);
    EXPECT_NEAR(20.0 * std::log10(ratio), msm::broadbandLevel(48000.0), 1e-9);
}

// Vector-base panning: the frame has had its distance law applied already, so
// the pair's gains depend on the direction alone. A source twice as far is
// half as loud on the speakers, as it is on the ears.
TEST(TemporalRendering, LayoutPanningKeepsTheDistanceLaw) {
    const auto input = spatial_test::noise(480 * 40, 8);
    // Builds a new spatializer for each distance and feeds it the same noise, so that distance is
    // the only thing that differs between two calls. Returns the levels of the speakers at -45 and
    // 45 degrees, which enclose the source at 10 degrees.
    auto speakerLevels = [&](double distance) {
        SampleSpatializer spatializer(480, 0, 1024, 48000.0);
        std::vector<uint64_t> order;
        std::string error;
        EXPECT_TRUE(spatializer.setSpeakers({{-45, 1}, {45, 1}, {180, 1}}, order, error));
        const uint64_t id = spatializer.addSource();
        msm::Vector<double> in(480), out(480);
        std::vector<double> first, second;
        for (size_t at = 0; at + 480 <= input.size(); at += 480) {
            std::copy_n(input.begin() + at, 480, in.begin());
            spatializer.pushSamples(id, in, 10.0 * msm::kRadiansPerDegree, distance);
            spatializer.process();
            for (auto [k, sink] : {std::pair{0, &first}, std::pair{1, &second}}) {
                out.fill(0.0);
                // order maps a position in the given layout to the index of the speaker in the
                // spatializer, which sorts by azimuth. Reading by k directly would work only for
                // layouts given in ascending order.
                spatializer.readSpeakerOutput(order[k], out);
                sink->insert(sink->end(), out.begin(), out.end());
            }
        }
        return std::pair{spatial_test::rms(first, 3000, 15000),
                         spatial_test::rms(second, 3000, 15000)};
    };
    const auto near = speakerLevels(1.0);
    const auto far = speakerLevels(2.0);
    // Slightly under one half, because the loss in the air comes on top of the 1/2 for the
    // distance. The panning ratio checked last needs no such term: the common sin(90) cancels,
    // leaving sin(35) / sin(55), about 0.70.
    const double expected =
        msm::distanceGain(TemporalBinauralContext(480, 1024, 0, 48000, 20, 1, 50), 2.0);
    EXPECT_NEAR(far.first / near.first, expected, 1e-9);
    EXPECT_NEAR(far.second / near.second, expected, 1e-9);
    // Panning gains sin(t2 - t)/sin(t2 - t1) and sin(t - t1)/sin(t2 - t1).
    EXPECT_NEAR(near.first / near.second,
                std::sin(35 * msm::kRadiansPerDegree) / std::sin(55 * msm::kRadiansPerDegree),
                1e-9);
}

// Directions 180 degrees apart lie on one line, so their matrix has no inverse. The pair then
// falls back to the identity, passing left to the first speaker and right to the second unchanged.
TEST(TemporalSpeakerPair, OpposedSpeakersArePannedWithTheIdentity) {
    TemporalBinauralContext context(480, 1024, 0, 48000, 20, 1, 50);
    msm::TemporalSpeaker a(&context, -90, 1), b(&context, 90, 1);
    msm::TemporalSpeakerPair pair(&a, &b, 1024);
    ::testing::internal::CaptureStderr();
    pair.prepare();
    const std::string line = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 can match only at the start, so this tests that the output begins with
    // "det=".
    EXPECT_EQ(line.rfind("det=", 0), 0u);
    EXPECT_NE(line.find(" Matric not invertible !!! \n"), std::string::npos);
    EXPECT_EQ(pair.m_r11, 1.0);
    EXPECT_EQ(pair.m_r12, 0.0);
    EXPECT_EQ(pair.m_r21, 0.0);
    EXPECT_EQ(pair.m_r22, 1.0);
}

// The trace names sample 1024; frames that are shorter show "-" there instead
// of whatever lies past their end.
TEST(TemporalSpeakerPair, TransformTraceStaysInsideItsFrames) {
    TemporalBinauralContext context(160, 256, 0, 16000, 20, 1, 50);
    msm::TemporalSpeaker a(&context, -30, 1), b(&context, 30, 1);
    msm::TemporalSpeakerPair pair(&a, &b, 256);
    pair.prepare();
    msm::Vector<double> left(256), right(256), outL(256), outR(256);
    left.fill(1.0);
    right.fill(2.0);
    ::testing::internal::CaptureStderr();
    pair.transform(left, right, outL, outR);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(trace.find("\n   Pair::transform [1024] xL=- xR=-\n"), std::string::npos);
    EXPECT_NE(trace.find("\n" + std::string(27, ' ') + "-> out_x_L=-  out_x_R=-\n"),
              std::string::npos);
    // The matrix is applied with the input as a row vector: left output is r11 * left + r21 *
    // right, and right output r12 * left + r22 * right. The unequal inputs 1 and 2 would expose
    // swapped off-diagonal terms wherever these differ.
    EXPECT_DOUBLE_EQ(outL[9], pair.m_r11 + 2.0 * pair.m_r21);
    EXPECT_DOUBLE_EQ(outR[9], pair.m_r12 + 2.0 * pair.m_r22);

    // Index 1024 exists only in frames of at least 1025 samples, so 2048 makes the trace print
    // real values.
    msm::Vector<double> longL(2048), longR(2048), longOutL(2048), longOutR(2048);
    longL[1024] = 0.5;
    ::testing::internal::CaptureStderr();
    pair.transform(longL, longR, longOutL, longOutR);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("xL=0.5 xR=0\n"), std::string::npos);
}

}  // namespace
