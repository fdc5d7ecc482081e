/*
 * Tests rendering from pushed blocks to speaker output. The first part runs the spectral and
 * temporal kinds through the same checks of latency, linearity and distance gain; the rest looks
 * inside the spectral kind. Sources queue input until a 1024-sample frame is complete, frames
 * advance by 512, and speakers queue the overlap-added result for reads of one block. Much of the
 * arithmetic below follows from that mismatch between block and hop. A cycle is a push for the
 * sources, then process, then a read per speaker.
 */
#include "Media/spatial/SpectralBinauralContext.h"
#include "Media/spatial/SpectralSampleSpatializerImpl.h"
#include "Media/spatial/SpectralSpeaker.h"
#include "Media/spatial/SpectralSpeakerPair.h"
#include "Media/spatial/TemporalBinauralContext.h"
#include "SpatialTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using spatial_test::Ears;
using spatial_test::Placement;

constexpr double kRate = 48000.0;
// This is 21 * 48000 / 1024. A tone here falls on a bin centre, so its level can be compared with
// the model value of one bin.
constexpr double kBin21 = 984.375;  // Hz, at N 1024 and 48000 Hz

std::string kindName(const ::testing::TestParamInfo<int32_t>& info) {
    return info.param == SampleSpatializer::kSpectral ? "Spectral" : "Temporal";
}

// Returns the largest gap between two runs of count samples. The separate starts let outputs of
// different latency be lined up. Both runs must fit inside their vectors; a count of 0 gives 0.
double maxAbsDifference(const std::vector<double>& a, size_t aFrom, const std::vector<double>& b,
                        size_t bFrom, size_t count) {
    double worst = 0.0;
    for (size_t i = 0; i < count; ++i) {
        worst = std::max(worst, std::abs(a[aFrom + i] - b[bFrom + i]));
    }
    return worst;
}

// The parameter is the rendering kind: 1 is spectral, 0 is temporal.
class BothKinds : public ::testing::TestWithParam<int32_t> {};

// The delay from a pushed sample to the same sample read back: the source's
// pre-roll (N + N/2 - block) plus what the speakers hold back once they have
// padded to a full frame ahead of the reads; for block 480 the single pad of the
// second cycle adds one block, so the delay is N + N/2.
struct LatencyCase {
    uint64_t block;
    // In samples. For block 480 the pre-roll of 1056 plus 480 held back makes 1536. For block 160
    // the pre-roll is 1376, and 480 held back, three blocks, makes 1856.
    size_t latency;
};

void PrintTo(const LatencyCase& c, std::ostream* os) {
    *os << "block " << c.block;
}

class ImpulseLatency : public ::testing::TestWithParam<std::tuple<int32_t, LatencyCase>> {};

TEST_P(ImpulseLatency, AnImpulseComesOutAfterTheKnownDelay) {
    const auto [kind, c] = GetParam();
    // Impulses at several times show that the delay stays constant while block and frame
    // boundaries shift against each other.
    for (size_t impulseBlock : {3, 17, 40}) {
        std::vector<double> input(c.block * 60, 0.0);
        // The offset of 5 keeps the impulse off the block edge. With block 480 and impulse block
        // 17 it is pushed at sample 8165 and expected at 9701.
        input[impulseBlock * c.block + 5] = 1.0;
        const Ears ears = spatial_test::renderOne(c.block, kind, input, 0.0, 1.0);
        const auto peak =
            std::max_element(ears.left.begin(), ears.left.end(),
                             [](double a, double b) { return std::abs(a) < std::abs(b); });
        EXPECT_EQ(static_cast<size_t>(peak - ears.left.begin()),
                  impulseBlock * c.block + 5 + c.latency);
        // Azimuth 0 and distance 1 mean a gain of 1, and the two ears must then agree bit for bit.
        EXPECT_NEAR(*peak, 1.0, 2e-3);
        EXPECT_EQ(ears.left, ears.right);
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ImpulseLatency,
                         ::testing::Combine(::testing::Values(1, 0),
                                            ::testing::Values(LatencyCase{480, 1536},
                                                              LatencyCase{160, 1856})),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 1 ? "Spectral"
                                                                             : "Temporal") +
                                    "Block" + std::to_string(std::get<1>(info.param).block);
                         });

TEST_P(BothKinds, BlocksOf480And160AgreeUpToTheKnownDelay) {
    const int32_t kind = GetParam();
    const auto input = spatial_test::noise(480 * 300, 7);
    const double azimuth = 0.7, distance = 2.5;
    const Ears big = spatial_test::renderOne(480, kind, input, azimuth, distance);
    const Ears small = spatial_test::renderOne(160, kind, input, azimuth, distance);
    // Frames start at other input positions for the two block sizes, and the
    // spectral kind's per-frame filtering then differs by its edge effects only.
    const double tolerance = kind == SampleSpatializer::kSpectral ? 0.01 : 1e-12;
    // Skips the settling time and ends early enough for the larger latency: 6000 + 1856 + 120000
    // stays below the 144000 samples pushed.
    const size_t from = 6000, count = 480 * 250;
    EXPECT_LT(maxAbsDifference(big.left, from + 1536, small.left, from + 1856, count), tolerance);
    EXPECT_LT(maxAbsDifference(big.right, from + 1536, small.right, from + 1856, count), tolerance);
    // Two silent outputs would agree as well, so the level is checked too.
    EXPECT_GT(spatial_test::rms(big.right, from, from + count), 0.05);
}

TEST_P(BothKinds, SourcesSuperposeAndScaleLinearly) {
    const int32_t kind = GetParam();
    const auto a = spatial_test::noise(480 * 80, 1);
    const auto b = spatial_test::noise(480 * 80, 2);
    std::vector<double> a3(a.size());
    std::transform(a.begin(), a.end(), a3.begin(), [](double v) { return 3.0 * v; });
    // One source is at the front right, the other farther away at the rear left, so they differ in
    // ear balance and in distance gain.
    const Placement pa{0.9, 1.7}, pb{-2.2, 4.0};

    // Each call builds a new spatializer, so no queued samples carry over between the runs that
    // are compared. Entry i of inputs, placements and ids belongs to the same source.
    auto renderSources = [&](const std::vector<std::vector<double>>& inputs,
                             const std::vector<Placement>& placements) {
        SampleSpatializer spatializer(480, kind, 1024, kRate);
        std::vector<uint64_t> ids;
        for (size_t i = 0; i < inputs.size(); ++i) {
            ids.push_back(spatializer.addSource());
        }
        return spatial_test::render(spatializer, 480, inputs, placements, ids);
    };
    const Ears both = renderSources({a, b}, {pa, pb});
    const Ears onlyA = renderSources({a}, {pa});
    const Ears onlyB = renderSources({b}, {pb});
    const Ears tripled = renderSources({a3}, {pa});
    for (size_t i = 0; i < both.left.size(); ++i) {
        // The margin covers rounding, which differs between a joint render and the sum of separate
        // ones.
        ASSERT_NEAR(both.left[i], onlyA.left[i] + onlyB.left[i], 1e-5) << i;
        ASSERT_NEAR(both.right[i], onlyA.right[i] + onlyB.right[i], 1e-5) << i;
        ASSERT_NEAR(tripled.right[i], 3.0 * onlyA.right[i], 1e-5) << i;
    }
}

TEST_P(BothKinds, DistanceLawIsInverseDistanceWithAirAbsorption) {
    const int32_t kind = GetParam();
    const size_t length = 480 * 80;
    const auto input = spatial_test::tone(kBin21, length);
    // Dividing by the level at distance 1 cancels the level of the tone itself and leaves the
    // distance gain.
    const double reference = spatial_test::rms(
        spatial_test::renderOne(480, kind, input, 0.0, 1.0).left, 6000, length - 2000);
    msm::AtmosphericAbsorption air(msm::AtmosphericAbsorption::kISO, 20.0, 1.0, 50.0);
    const double broadband = msm::broadbandAbsorption(kRate, 1.0);
    for (double distance : {0.3, 1.0, 2.0, 5.0, 40.0, 100.0}) {
        const double level = spatial_test::rms(
            spatial_test::renderOne(480, kind, input, 0.0, distance).left, 6000, length - 2000);
        // Sources nearer than 1 count as being at 1, so distance 0.3 gives a ratio of 1. At
        // distance 5 the ratio is exp(-4 * alpha) / 5.
        const double d = std::max(distance, 1.0);
        // The spectral kind absorbs by frequency, so the tone's own coefficient applies; the
        // temporal kind uses one coefficient for the whole band.
        const double alpha =
            kind == SampleSpatializer::kSpectral ? air.coefficient(kBin21) : broadband;
        EXPECT_NEAR(level / reference, std::exp(-alpha * (d - 1.0)) / d, 2e-4) << distance;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BothKinds, ::testing::Values(1, 0), kindName);

// ---- Spectral kind

TEST(SpectralRendering, AzimuthZeroReachesBothEarsAlike) {
    const auto input = spatial_test::noise(480 * 40, 3);
    const Ears ears = spatial_test::renderOne(480, 1, input, 0.0, 3.0);
    EXPECT_EQ(ears.left, ears.right);
}

TEST(SpectralRendering, ARightSourceIsLouderOnTheRightAtBin21) {
    const size_t length = 480 * 80;
    const auto input = spatial_test::tone(kBin21, length);
    // At azimuth 0 the ear filters are 1, so this level is the 0 dB reference for both ears.
    const double direct = spatial_test::rms(spatial_test::renderOne(480, 1, input, 0.0, 1.0).left,
                                            6000, length - 2000);
    const Ears ears = spatial_test::renderOne(480, 1, input, std::numbers::pi / 2.0, 1.0);
    const double right = spatial_test::rms(ears.right, 6000, length - 2000);
    const double left = spatial_test::rms(ears.left, 6000, length - 2000);
    // The 7.70 dB of this bin are split evenly: half above the reference at the near ear, half
    // below it at the far one.
    EXPECT_NEAR(20.0 * std::log10(right / direct), 3.85, 0.02);
    EXPECT_NEAR(20.0 * std::log10(left / direct), -3.85, 0.02);
}

// A source starts with 1536 - 480 = 1056 samples of pre-roll, so the first push brings it to 1536.
// That is enough for two frames, at offsets 0 and 512, which finish 1024 samples per ear; reading
// 480 of them leaves 544.
TEST(SpectralRendering, FirstCycleLeaves544ReadySamplesPerEar) {
    msm::SpectralSampleSpatializerImpl impl(480, 1024, 512, kRate);
    msm::Vector<double> block(480), out(480);
    block.fill(0.1);
    const uint64_t a = impl.addSource();
    const uint64_t b = impl.addSource();
    impl.pushSamples(a, block, 0.3, 1.0);
    impl.pushSamples(b, block, -0.3, 2.0);
    impl.process();
    EXPECT_EQ(impl.framesRendered(), 4u);  // two frames per source
    for (uint64_t ear : {0, 1}) {
        impl.readSpeakerOutput(ear, out);
        // The cast gives access to the queue and is valid because the spectral implementation
        // renders to spectral speakers.
        const auto& speaker = static_cast<const msm::SpectralSpeaker&>(impl.speaker(ear));
        EXPECT_EQ(speaker.queue().ready(), 544u);
    }
}

TEST(SpectralRendering, ProcessSourceRendersThatSourceAlone) {
    msm::SpectralSampleSpatializerImpl impl(480, 1024, 512, kRate);
    msm::Vector<double> block(480);
    block.fill(0.2);
    const uint64_t a = impl.addSource();
    const uint64_t b = impl.addSource();
    impl.pushSamples(a, block, 0.5, 1.0);
    impl.pushSamples(b, block, -0.5, 1.0);
    impl.processSource(99);  // unknown: nothing, not even the ears
    // With no layout set, the two ears come into being when a known source is first rendered, so
    // the count is still 0 here.
    EXPECT_EQ(impl.speakerCount(), 0u);
    impl.processSource(a);
    EXPECT_EQ(impl.framesRendered(), 2u);
    EXPECT_TRUE(impl.renderedFrames());
    // Two hops of 512 leave 1536 - 1024 = 512 samples in a, while b keeps its full input for a
    // later call.
    EXPECT_EQ(impl.source(a)->fill(), 512u);
    EXPECT_EQ(impl.source(b)->fill(), 1536u);
    EXPECT_TRUE(impl.speaker(1).canRead(480));
    impl.flushSpeakers();  // nothing new: the ready tail stays as it is
    EXPECT_EQ(static_cast<const msm::SpectralSpeaker&>(impl.speaker(1)).queue().ready(), 1024u);
}

TEST(SpectralRendering, SilentSourceKeepsPaceWithoutSound) {
    msm::SpectralSampleSpatializerImpl impl(480, 1024, 512, kRate);
    const uint64_t id = impl.addSource();
    msm::Vector<double> out(480);
    impl.pushSilence(id);
    impl.process();
    // Silence uses up two frames just as sound would. Otherwise this source would drift in time
    // against sources that are playing.
    EXPECT_EQ(impl.source(id)->fill(), 1536u - 2 * 512u);
    EXPECT_EQ(impl.framesRendered(), 2u);
    impl.readSpeakerOutput(0, out);
    for (double v : out) {
        EXPECT_EQ(v, 0.0);
    }
}

TEST(SpectralRendering, FifteenFramesPerSixteenBlocksWithoutGrowingTheQueues) {
    msm::SpectralSampleSpatializerImpl impl(480, 1024, 512, kRate);
    const uint64_t id = impl.addSource();
    msm::Vector<double> block(480), out(480);
    std::vector<uint64_t> frames;
    for (int call = 0; call < 34; ++call) {
        // The block is never filled, so zeros are pushed; the test looks at counts and capacities,
        // not at sound.
        impl.pushSamples(id, block, 0.0, 1.0);
        impl.process();
        frames.push_back(impl.framesRendered());
        for (uint64_t ear : {0, 1}) {
            ASSERT_TRUE(impl.speaker(ear).canRead(480)) << call;
            impl.readSpeakerOutput(ear, out);
            const auto& speaker = static_cast<const msm::SpectralSpeaker&>(impl.speaker(ear));
            // The same capacity after every call shows that the queue reached its size in the
            // first cycle and never grew.
            EXPECT_EQ(speaker.queue().capacity(), 2048u);
        }
    }
    // Call 0 takes two frames and leaves 512 samples. Call 1 brings the fill to 992, short of the
    // 1024 a frame needs, and takes none.
    EXPECT_EQ(frames[0], 2u);
    EXPECT_EQ(frames[1], 0u);
    uint64_t total = 0;
    for (int call = 2; call < 34; ++call) {
        total += frames[call];
    }
    // 32 calls of 480 samples are 15360 = 30 * 512. The fill sinks by 32 on a call that takes one
    // frame, from 960 after call 2 to 512 after call 16; call 17 then takes none, and the pattern
    // repeats every 16 calls.
    EXPECT_EQ(total, 30u);
}

// The mixer renders at the device's rate. Above 102.4 kHz a block is no multiple of
// the frame (1920 at 192 kHz, 1764 at 176.4 kHz): for a minute of audio the source
// never keeps a whole frame queued, every read is served with sound, and the
// speakers' queues hold at most a block and a frame and stop growing once settled.
TEST(SpectralRendering, HighRatesStaySteadyForAMinute) {
    struct Case {
        uint64_t block;
        double rate;
    };
    for (Case c : {Case{1920, 192000.0}, Case{1764, 176400.0}}) {
        SCOPED_TRACE(c.rate);
        msm::SpectralSampleSpatializerImpl impl(c.block, 1024, 512, c.rate);
        const uint64_t id = impl.addSource();
        const auto input = spatial_test::noise(c.block, 5);
        msm::Vector<double> block(c.block), out(c.block);
        std::copy(input.begin(), input.end(), block.begin());
        // Both blocks last 10 milliseconds, so this is 6000 calls in either case.
        const int calls = static_cast<int>(60.0 * c.rate / static_cast<double>(c.block));
        uint64_t largestFill = 0;
        int failedReads = 0;
        int silentReads = 0;
        uint64_t sizedCapacity = 0;
        for (int call = 0; call < calls; ++call) {
            impl.pushSamples(id, block, 0.4, 1.0);
            impl.process();
            largestFill = std::max(largestFill, impl.source(id)->fill());
            for (uint64_t ear : {0, 1}) {
                // Failed reads are counted and skipped rather than asserted, so the run goes on
                // and the total is reported at the end.
                if (!impl.speaker(ear).canRead(c.block)) {
                    ++failedReads;
                    continue;
                }
                // Cleared first, so that a read which leaves the buffer untouched counts as
                // silent.
                out.fill(0.0);
                impl.readSpeakerOutput(ear, out);
                // The first two calls are exempt because they may still deliver the silence of the
                // start-up delay.
                if (call >= 2 &&
                    std::all_of(out.begin(), out.end(), [](double v) { return v == 0.0; })) {
                    ++silentReads;
                }
            }
            const auto& left = static_cast<const msm::SpectralSpeaker&>(impl.speaker(0));
            // A block and a frame: for block 1920 the limit is 2944 samples.
            ASSERT_LE(left.queue().capacity(), c.block + 1024) << "at call " << call;
            // This is call 1000 of 6000. Its capacity becomes the reference for the later calls,
            // so even slow growth over the remaining fifty seconds is caught.
            if (call == calls / 6) {
                sizedCapacity = left.queue().capacity();  // after ten seconds
            } else if (call > calls / 6) {
                ASSERT_EQ(left.queue().capacity(), sizedCapacity) << "grew at call " << call;
            }
        }
        EXPECT_EQ(impl.iterations(), 2u);
        // A whole frame left over after process would mean that rendering falls behind the input,
        // and the backlog would then build up.
        EXPECT_LT(largestFill, 1024u);
        EXPECT_EQ(failedReads, 0);
        EXPECT_EQ(silentReads, 0);
    }
}

// In layout mode a source on a speaker's own direction feeds that speaker alone.
TEST(SpectralRendering, SourceOnASpeakerFeedsItAlone) {
    SampleSpatializer spatializer(480, 1, 1024, kRate);
    std::vector<uint64_t> order;
    std::string error;
    // Layout angles are in degrees and pushed azimuths in radians, so pi / 2 below is the speaker
    // at 90 degrees, the third entry. order[k] is the id under which entry k is read.
    ASSERT_TRUE(spatializer.setSpeakers({{-90, 1}, {0, 1}, {90, 1}}, order, error));
    const uint64_t id = spatializer.addSource();
    const auto input = spatial_test::noise(480 * 30, 5);
    msm::Vector<double> in(480), out(480);
    double onSpeaker = 0.0, elsewhere = 0.0;
    for (size_t at = 0; at + 480 <= input.size(); at += 480) {
        std::copy_n(input.begin() + at, 480, in.begin());
        spatializer.pushSamples(id, in, std::numbers::pi / 2.0, 1.0);
        spatializer.process();
        for (uint64_t k = 0; k < 3; ++k) {
            out.fill(0.0);
            spatializer.readSpeakerOutput(order[k], out);
            for (double v : out) {
                (k == 2 ? onSpeaker : elsewhere) += v * v;
            }
        }
    }
    // The energy check rules out a silent render, which would pass the next line. That one demands
    // exactly 0: the other speakers get no contribution, not merely a small one.
    EXPECT_GT(onSpeaker, 1.0);
    EXPECT_EQ(elsewhere, 0.0);
}

// The sine is 0.5 at both 30 and 150 degrees, so the speakers have the same ear filters and the
// two-by-two system for their feeds has no unique solution. The pair then uses fixed coefficients
// of 1 and 0, which are compared exactly.
TEST(SpectralRendering, PairBetweenSpeakersOfEqualSineIsTheIdentity) {
    msm::SpectralBinauralContext context(480, 1024, 512, msm::AtmosphericAbsorption::kISO, kRate,
                                         20.0, 1.0, 50.0);
    msm::loadEarData(context);
    msm::SpectralSpeaker first(&context, 30, 1), second(&context, 150, 1);
    msm::SpectralSpeakerPair pair(&context, &first, &second);
    pair.prepare();
    // Bin 0 is left out because the forward transforms clear it, so its coefficients have nothing
    // to act on.
    for (uint64_t k = 1; k <= 512; ++k) {
        EXPECT_EQ(pair.p()[k], std::complex<double>(1.0, 0.0));
        EXPECT_EQ(pair.q()[k], std::complex<double>(0.0, 0.0));
        EXPECT_EQ(pair.r()[k], std::complex<double>(0.0, 0.0));
        EXPECT_EQ(pair.s()[k], std::complex<double>(1.0, 0.0));
    }
    msm::ComplexVector a(513), b(513);
    a.fill({1.0, 2.0});
    b.fill({-3.0, 0.5});
    pair.apply(a, b);
    // With these coefficients the inputs pass through unchanged: the first argument of apply
    // becomes the second speaker's feed, and the second argument the first speaker's. Swapping the
    // two would exchange the ears.
    EXPECT_EQ(pair.secondFeed()[7], a[7]);
    EXPECT_EQ(pair.firstFeed()[7], b[7]);
}

// With the ear filters of the speakers' own directions the pair's feeds give
// the ears what the source alone would.
TEST(SpectralRendering, PairFeedsReproduceTheSourceAtTheEars) {
    msm::SpectralBinauralContext context(480, 1024, 512, msm::AtmosphericAbsorption::kISO, kRate,
                                         20.0, 1.0, 50.0);
    msm::loadEarData(context);
    msm::SpectralSpeaker first(&context, -30, 1), second(&context, 45, 1);
    msm::SpectralSpeakerPair pair(&context, &first, &second);
    // Computes the coefficients from the directions of the two speakers, so it has to run before
    // apply.
    pair.prepare();
    msm::ComplexVector wantRight(513), wantLeft(513), a1(513), b1(513), a2(513), b2(513);
    msm::earFilters(context, 0.2, wantRight, wantLeft);
    // The first output is the path from this speaker to the right ear, the second the path to the
    // left ear.
    msm::earFilters(context, -30 * msm::kRadiansPerDegree, a1, b1);
    msm::earFilters(context, 45 * msm::kRadiansPerDegree, a2, b2);
    // The wanted ear signals go in, right before left, and the speaker feeds that solve for them
    // come out.
    pair.apply(wantRight, wantLeft);
    for (uint64_t k = 1; k <= 512; ++k) {
        // An ear hears both speakers, so each feed is multiplied by that speaker's filter to this
        // ear and the two products are added. The sum must equal what the source at 0.2 rad would
        // give.
        const auto right = a1[k] * pair.firstFeed()[k] + a2[k] * pair.secondFeed()[k];
        const auto left = b1[k] * pair.firstFeed()[k] + b2[k] * pair.secondFeed()[k];
        EXPECT_NEAR(std::abs(right - wantRight[k]), 0.0, 1e-9) << k;
        EXPECT_NEAR(std::abs(left - wantLeft[k]), 0.0, 1e-9) << k;
    }
}

}  // namespace
