/*
 * Checks the voice-call side of the spatializer, which works in place on 16-bit frames. A
 * BinauralContextHolder fixes the rate, the block size and the kind, and must outlive the
 * Spatializer built on it here by pointer. Position and gain together set the distance, and
 * process() then replaces the voice in the frame with the rendered ears. The results are compared
 * with the engine's own SampleSpatializer and its gain functions.
 */
#include "Media/spatial/OmbSpectralSpatializer.h"
#include "Media/spatial/OmbTemporalSpatializer.h"
#include "SpatialTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using ombrel::BinauralContextHolder;
using ombrel::MediaProcess;

TEST(BinauralContextHolder, RoundsPerBlockFollowTheRate) {
    struct Case {
        int rate, kind, rounds;
        bool context;
    };
    // The counts fit one round per whole 1024 samples of block, at least one, and doubled for kind
    // 1. At 256000 Hz a block is 2560 samples, giving 2 rounds for kind 0 and 4 for kind 1. An
    // unknown kind such as 7 yields no context but still reports a block size and one round.
    for (const Case c :
         {Case{48000, 1, 2, true}, Case{48000, 0, 1, true}, Case{192000, 1, 2, true},
          Case{256000, 1, 4, true}, Case{256000, 0, 2, true}, Case{48000, 7, 1, false}}) {
        BinauralContextHolder holder(c.rate, 0, c.kind);
        EXPECT_EQ(holder.roundsPerBlock(), c.rounds) << c.rate << " " << c.kind;
        EXPECT_EQ(holder.context() != nullptr, c.context);
        EXPECT_EQ(holder.blockSize(), static_cast<uint64_t>(c.rate / 100));
    }
}

TEST(VoiceSpatializer, DistanceCurveOfThePositionTimesTheGain) {
    BinauralContextHolder holder(48000, 0, 1);
    ombrel::OmbSpectralSpatializer spatializer(&holder);
    struct Case {
        double position, distance;
    };
    // Between 0.25 and 0.75 these points lie on three times the position, and 0.2 gives the same
    // distance as 0.25. The gain multiplies the result, so a gain of 2 places the voice twice as
    // far away.
    for (const Case c : {Case{0.2, 0.75}, Case{0.25, 0.75}, Case{0.5, 1.5}, Case{0.75, 2.25},
                         Case{1.0, 14.0}, Case{2.0, 15.0}}) {
        spatializer.setPosition(0.0, c.position);
        // Set back on each pass, since the gain of 2 from the previous one persists across
        // setPosition.
        spatializer.setGain(1.0f);
        EXPECT_DOUBLE_EQ(spatializer.distance(), c.distance) << c.position;
        spatializer.setGain(2.0f);
        EXPECT_DOUBLE_EQ(spatializer.distance(), 2.0 * c.distance) << c.position;
    }
    spatializer.setGain(1.0f);
    spatializer.setPosition(0.0, 0.76);
    // Just past 0.75 the curve steps down, from 2.25 to about 2.168, before it climbs to 14 at
    // position 1. Distance therefore does not rise steadily with position.
    EXPECT_NEAR(spatializer.distance(), 2.168, 0.001);
    spatializer.setPosition(3.0 * std::numbers::pi / 2.0, 0.5);
    EXPECT_DOUBLE_EQ(spatializer.azimuth(), -std::numbers::pi / 2.0);
}

TEST(VoiceSpatializer, LoudspeakerFlagGivesAPairForBothKinds) {
    for (int kind : {0, 1}) {
        BinauralContextHolder holder(48000, 1, kind);
        std::unique_ptr<ombrel::Spatializer> spatializer;
        if (kind == 1) {
            spatializer = std::make_unique<ombrel::OmbSpectralSpatializer>(&holder);
        } else {
            spatializer = std::make_unique<ombrel::OmbTemporalSpatializer>(&holder);
        }
        EXPECT_FALSE(spatializer->binaural()) << kind;
        EXPECT_EQ(spatializer->layout().size(), 2u);
        // Ascending: 60 degrees is speaker 0 and plays the left output.
        EXPECT_EQ(spatializer->speakerOrder(), (std::array<uint64_t, 2>{0, 1}));
    }
}

// Each frame rendered in place matches what the engine's own spatializer makes
// of the same voice at the same distance, up to the 16-bit rounding.
TEST(VoiceSpatializer, StereoFramesCarryTheEnginesEars) {
    for (int kind : {1, 0}) {
        BinauralContextHolder holder(48000, 0, kind);
        std::unique_ptr<ombrel::Spatializer> spatializer;
        if (kind == 1) {
            spatializer = std::make_unique<ombrel::OmbSpectralSpatializer>(&holder);
        } else {
            spatializer = std::make_unique<ombrel::OmbTemporalSpatializer>(&holder);
        }
        const double azimuth = 0.8;
        // Position 0.5 maps to a distance of 3 * 0.5 = 1.5, the value handed to the engine for
        // comparison below.
        spatializer->setPosition(azimuth, 0.5);
        const auto voice = spatial_test::noise(480 * 30, 11);
        std::vector<double> quantised(voice.size());
        std::vector<int16_t> frame(2 * 480);
        spatial_test::Ears inPlace;
        for (size_t at = 0; at + 480 <= voice.size(); at += 480) {
            for (size_t i = 0; i < 480; ++i) {
                // The noise stays within 0.5, so samples reach at most 8192, a quarter of full
                // scale. That leaves room for the gain of the nearer ear. Both slots are written
                // again for each block because process() overwrote them with its output.
                frame[2 * i] =
                    static_cast<int16_t>(std::lround(voice[at + i] * 16384.0));  // no clipping
                frame[2 * i + 1] = 0;
                // Taken from the rounded sample, not from the original voice, so both renderers
                // receive identical input and only the rounding of the output can differ.
                quantised[at + i] = frame[2 * i] / 32768.0;
            }
            spatializer->process(3, MediaProcess::ProcessingType::PlaybackPerChannel, frame.data(),
                                 480, 48000, true);
            for (size_t i = 0; i < 480; ++i) {
                inPlace.left.push_back(frame[2 * i] / 32768.0);
                inPlace.right.push_back(frame[2 * i + 1] / 32768.0);
            }
        }
        const auto engine = spatial_test::renderOne(480, kind, quantised, azimuth, 1.5);
        for (size_t i = 0; i < engine.left.size(); ++i) {
            // Two steps of the 16-bit scale are allowed for rounding the output.
            ASSERT_NEAR(inPlace.left[i], engine.left[i], 2.0 / 32768.0) << kind << " " << i;
            ASSERT_NEAR(inPlace.right[i], engine.right[i], 2.0 / 32768.0) << kind << " " << i;
        }
        // A positive azimuth lies to the right, so swapped channels would fail here.
        EXPECT_GT(spatial_test::rms(inPlace.right, 4000, 14000),
                  spatial_test::rms(inPlace.left, 4000, 14000));
    }
}

// The constructors reject a holder of the other kind, one of an unknown kind and a null pointer,
// so a mismatch shows up at construction and not while audio is running.
TEST(VoiceSpatializer, NeedsAHolderOfItsOwnKind) {
    BinauralContextHolder temporal(48000, 0, 0);
    BinauralContextHolder none(48000, 0, 5);
    EXPECT_THROW(ombrel::OmbSpectralSpatializer{&temporal}, std::invalid_argument);
    EXPECT_THROW(ombrel::OmbTemporalSpatializer{&none}, std::invalid_argument);
    EXPECT_THROW(ombrel::OmbTemporalSpatializer{nullptr}, std::invalid_argument);
}

// A frame at 16000 Hz holds 160 samples for 10 ms, while this holder works in blocks of 480. The
// frame is passed through as it came, neither rendered nor silenced.
TEST(VoiceSpatializer, FramesOfAnotherRateAreLeftAlone) {
    BinauralContextHolder holder(48000, 0, 1);
    ombrel::OmbSpectralSpatializer spatializer(&holder);
    std::vector<int16_t> frame(160, 1234);
    spatializer.process(0, MediaProcess::ProcessingType::PlaybackPerChannel, frame.data(), 160,
                        16000, false);
    EXPECT_EQ(frame, std::vector<int16_t>(160, 1234));
}

// A mono frame has room for one channel only: it is given both ears mixed,
// never two channels written past its end.
TEST(VoiceSpatializer, MonoFramesGetBothEarsMixed) {
    BinauralContextHolder holder(48000, 0, 0);
    ombrel::OmbTemporalSpatializer spatializer(&holder);
    // Position 0.2 gives a distance of 0.75, which the engine raises to 1. The distance gain is
    // then 1, and only the ear gains shape the level.
    spatializer.setPosition(std::numbers::pi / 2.0, 0.2);
    std::vector<int16_t> frame(480 + 16, 0);
    const int16_t guard = 0x5a5a;
    // The 16 samples after the frame hold a marker that would show a write past its end.
    std::fill(frame.begin() + 480, frame.end(), guard);
    double level = 0.0;
    for (int block = 0; block < 10; ++block) {
        for (size_t i = 0; i < 480; ++i) {
            // The phase runs on across blocks, so the tone has no jumps that could raise the peak.
            frame[i] = static_cast<int16_t>(8000.0 * std::sin(0.05 * (block * 480 + i)));
        }
        spatializer.process(0, MediaProcess::ProcessingType::PlaybackPerChannel, frame.data(), 480,
                            48000, false);
        for (size_t i = 0; i < 480; ++i) {
            level = std::max(level, std::abs(static_cast<double>(frame[i])));
        }
    }
    for (size_t i = 480; i < frame.size(); ++i) {
        EXPECT_EQ(frame[i], guard);
    }
    // The cast holds because a holder of kind 0 carries a temporal context.
    const auto gains = msm::earGains(
        static_cast<const msm::TemporalBinauralContext&>(*holder.context()), std::numbers::pi / 2);
    // The mix is the mean of both ears: 8000 * 0.5 * (3.256 + 0.307) is about 14250, well inside
    // the 16-bit range. The tolerance covers rounding and a sampled sine that may miss its exact
    // crest.
    EXPECT_NEAR(level, 8000.0 * 0.5 * (gains.right + gains.left), 40.0);
}

}  // namespace
