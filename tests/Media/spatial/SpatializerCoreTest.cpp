/*
 * Checks the bookkeeping that both kinds of spatializer share: source ids, speaker layouts and
 * their pairs, buffered samples and copying. The tests change state through the SampleSpatializer
 * handle and inspect the result through implementation(), which only reads and so never separates
 * two copies. The fixture builds a new spatializer with a block of 480 and a frame of 1024 for
 * each test and kind. The buffer figures in the tests follow from those two sizes.
 */
#include "Media/spatial/SampleSpatializer.h"
#include "Media/spatial/SpectralSpeaker.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

using msm::PolarCoordinates;

class SpatializerCore : public ::testing::TestWithParam<int32_t> {
  protected:
    SampleSpatializer spatializer{480, GetParam(), 1024, 48000.0};
};

// Freed ids are reused last in, first out: removing 2 and then 3 makes the next two sources 3 and
// 2. A new number, 4, is taken only when no freed id is left.
TEST_P(SpatializerCore, IdsComeFromTheFreeListFirst) {
    EXPECT_EQ(spatializer.addSource(), 1u);
    EXPECT_EQ(spatializer.addSource(), 2u);
    EXPECT_EQ(spatializer.addSource(), 3u);
    spatializer.removeSource(2);
    spatializer.removeSource(3);
    spatializer.removeSource(99);  // unknown: nothing happens
    EXPECT_EQ(spatializer.sourceCount(), 1u);
    EXPECT_EQ(spatializer.addSource(), 3u);
    EXPECT_EQ(spatializer.addSource(), 2u);
    EXPECT_EQ(spatializer.addSource(), 4u);
    // The leftover 77 shows that sourceIds replaces the contents of the vector and does not append
    // to them.
    std::vector<uint64_t> ids{77};
    spatializer.sourceIds(ids);
    EXPECT_EQ(ids, (std::vector<uint64_t>{1, 2, 3, 4}));
}

TEST_P(SpatializerCore, LayoutFailuresKeepThePreviousSpeakers) {
    std::vector<uint64_t> order;
    std::string error;
    // A valid layout comes first, so that the failures below have something to preserve.
    ASSERT_TRUE(spatializer.setSpeakers({{90, 1}, {-90, 1}}, order, error));

    struct Case {
        std::vector<PolarCoordinates> layout;
        std::string error;
    };
    const Case cases[] = {
        {{{30, 1}}, "Unable to work with only one speaker."},
        {{{30, 1}, {-30, 1}, {30, 1}}, "At least two speakers have the same azimuth: 30"},
        {{{30, 1}, {200, 1}}, "Speaker azimuth outside -180 to 180 degrees: 200"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(spatializer.setSpeakers(c.layout, order, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(spatializer.implementation().speakerCount(), 2u);
        // The count alone would not prove that the layout survived, because the ears also count as
        // two speakers.
        EXPECT_FALSE(spatializer.implementation().binaural());
    }
}

TEST_P(SpatializerCore, TwoOpposedSpeakersMakeTwoPairsOverTheTable) {
    std::vector<uint64_t> order;
    std::string error;
    ::testing::internal::CaptureStderr();
    // The capture has to surround this call, since the pairs write their determinants to stderr
    // while the layout is being set.
    ASSERT_TRUE(spatializer.setSpeakers({{90, 1.5}, {-90, 1.5}}, order, error));
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    // Speakers are kept in ascending azimuth, so 90, given first, becomes speaker 1 and -90
    // becomes speaker 0.
    EXPECT_EQ(order, (std::vector<uint64_t>{1, 0}));
    const auto& impl = spatializer.implementation();
    ASSERT_EQ(impl.speakerPairCount(), 2u);
    EXPECT_EQ(impl.speakerPair(0).first()->azimuth(), -90);
    EXPECT_EQ(impl.speakerPair(0).second()->azimuth(), 90);
    // The last pair closes the circle, running from 90 through the rear to -90.
    EXPECT_EQ(impl.speakerPair(1).first()->azimuth(), 90);
    EXPECT_EQ(impl.speakerPair(1).second()->azimuth(), -90);
    const auto& table = impl.pairTable();
    ASSERT_EQ(table.bucketCount(), 720u);
    // 720 buckets over the circle are half a degree each, counted from -180. Bucket 180 is
    // therefore -90 degrees and bucket 540 is 90, which bounds the front pair 0; the buckets on
    // both sides belong to the rear pair 1.
    for (size_t b = 0; b < 720; ++b) {
        EXPECT_EQ(table.bucketPair(b), b >= 180 && b < 540 ? 0u : 1u) << b;
    }
    // Only the time-domain pairs invert the direction matrix, which is singular here.
    const size_t lines = GetParam() == SampleSpatializer::kSpectral ? 0 : 2;
    size_t found = 0;
    for (size_t at = diagnostics.find("det="); at != std::string::npos;
         at = diagnostics.find("det=", at + 1)) {
        ++found;
    }
    EXPECT_EQ(found, lines);
}

TEST_P(SpatializerCore, EmptyLayoutSelectsTheEars) {
    std::vector<uint64_t> order;
    std::string error;
    ASSERT_TRUE(spatializer.setSpeakers({{30, 1}, {-30, 1}}, order, error));
    // An empty layout is a valid request, not a failure: it replaces the loudspeakers with the two
    // ears.
    ASSERT_TRUE(spatializer.setSpeakers({}, order, error));
    EXPECT_EQ(order, (std::vector<uint64_t>{0, 1}));
    EXPECT_TRUE(spatializer.implementation().binaural());
    EXPECT_EQ(spatializer.implementation().speakerCount(), 2u);
}

// Azimuths are wrapped into [-pi, pi), so pi itself is stored as -pi, and 3pi/2 becomes -pi/2.
// Distances below 1 are raised to 1, as 0.2 is here.
TEST_P(SpatializerCore, PushesWrapTheAzimuthAndRaiseTheDistance) {
    const uint64_t id = spatializer.addSource();
    const auto* source = spatializer.implementation().source(id);
    EXPECT_EQ(source->fill(), 1056u);  // pre-roll: N + N/2 - block
    msm::Vector<double> block(480);
    struct Case {
        double azimuth, distance, storedAzimuth, storedDistance;
    };
    const double pi = std::numbers::pi;
    const Case cases[] = {{3 * pi / 2, 0.2, -pi / 2, 1.0},
                          {pi, 7.0, -pi, 7.0},
                          {-pi, 1.0, -pi, 1.0},
                          {0.0, 1.5, 0.0, 1.5}};
    for (const auto& c : cases) {
        spatializer.pushSamples(id, block, c.azimuth, c.distance);
        source = spatializer.implementation().source(id);
        EXPECT_DOUBLE_EQ(source->azimuth(), c.storedAzimuth) << c.azimuth;
        EXPECT_EQ(source->distance(), c.storedDistance);
    }
    // Nothing has been processed, so all four blocks are still queued: 1056 + 1920 = 2976 samples,
    // more than the 2048 a source starts with, so the buffer has had to grow.
    EXPECT_EQ(source->fill(), 1056u + 4 * 480u);
    spatializer.pushSilence(id);
    // Silence stores a distance of 0, which the minimum of 1 for pushed samples does not touch.
    EXPECT_EQ(source->azimuth(), 0.0);
    EXPECT_EQ(source->distance(), 0.0);
}

TEST_P(SpatializerCore, FirstPushCompletesAFrameWithoutGrowingTheBuffer) {
    const uint64_t id = spatializer.addSource();
    msm::Vector<double> block(480);
    spatializer.pushSamples(id, block, 0.0, 1.0);
    const auto* source = spatializer.implementation().source(id);
    // The pre-roll of 1056 plus one block of 480 is exactly 1536, a frame and a half, so process()
    // can run after a single push.
    EXPECT_EQ(source->fill(), 1536u);
    EXPECT_EQ(source->capacity(), 2048u);
}

TEST_P(SpatializerCore, ShortBlocksAreCompletedWithSilence) {
    const uint64_t id = spatializer.addSource();
    msm::Vector<double> shortBlock(100);
    shortBlock.fill(1.0);
    spatializer.pushSamples(id, shortBlock, 0.0, 1.0);
    const auto* source = spatializer.implementation().source(id);
    EXPECT_EQ(source->fill(), 1536u);
    // The block lands right after the pre-roll: 1056 + 99 holds its last given sample, and 1056 +
    // 100 the first of the 380 zeros that fill it up to 480.
    EXPECT_EQ(source->samples()[1056 + 99], 1.0);
    EXPECT_EQ(source->samples()[1056 + 100], 0.0);
}

TEST_P(SpatializerCore, ReadingASpeakerThatIsNotThereChangesNothing) {
    const uint64_t id = spatializer.addSource();
    msm::Vector<double> block(480);
    spatializer.pushSamples(id, block, 0.0, 1.0);
    spatializer.process();
    msm::Vector<double> out(480);
    out.fill(9.0);
    // The ears are speakers 0 and 1, so 2 is the first index out of range. The buffer is neither
    // written nor cleared, and a caller who needs silence must clear it beforehand.
    spatializer.readSpeakerOutput(2, out);
    for (double v : out) {
        EXPECT_EQ(v, 9.0);
    }
}

TEST_P(SpatializerCore, CopiesShareUntilOneChanges) {
    const uint64_t id = spatializer.addSource();
    SampleSpatializer copy = spatializer;
    EXPECT_TRUE(copy.sharesImplementationWith(spatializer));
    EXPECT_EQ(copy.sourceCount(), 1u);  // reading does not copy
    EXPECT_TRUE(copy.sharesImplementationWith(spatializer));

    msm::Vector<double> block(480);
    // The first change gives the copy its own implementation. The original keeps its pre-roll of
    // 1056 samples and the starting distance of 1.
    copy.pushSamples(id, block, 1.0, 3.0);
    EXPECT_FALSE(copy.sharesImplementationWith(spatializer));
    EXPECT_EQ(spatializer.implementation().source(id)->fill(), 1056u);
    EXPECT_EQ(spatializer.implementation().source(id)->distance(), 1.0);
    EXPECT_EQ(copy.implementation().source(id)->fill(), 1536u);
    // The context stays shared even after the split; only the implementation is duplicated.
    EXPECT_EQ(&copy.implementation().context(), &spatializer.implementation().context());
}

TEST_P(SpatializerCore, DeepCopiesAttachPairsToTheirOwnSpeakers) {
    std::vector<uint64_t> order;
    std::string error;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(spatializer.setSpeakers({{-30, 1}, {30, 1}, {110, 1}, {-110, 1}}, order, error));
    ::testing::internal::GetCapturedStderr();
    SampleSpatializer copy = spatializer;
    // Adding a source is enough of a change to split the two, although it has nothing to do with
    // the speakers.
    copy.addSource();  // forces the deep copy
    const auto& a = spatializer.implementation();
    const auto& b = copy.implementation();
    ASSERT_EQ(b.speakerPairCount(), 4u);
    for (size_t p = 0; p < 4; ++p) {
        // Pairs point at speakers, so a member-by-member copy would leave them tied to the
        // original's speakers. The modulo covers the last pair, which joins speaker 3 to speaker
        // 0.
        EXPECT_EQ(b.speakerPair(p).first(), &b.speaker(p));
        EXPECT_EQ(b.speakerPair(p).second(), &b.speaker((p + 1) % 4));
        EXPECT_NE(b.speakerPair(p).first(), a.speakerPair(p).first());
    }
    for (size_t bucket = 0; bucket < 720; ++bucket) {
        EXPECT_EQ(a.pairTable().bucketPair(bucket), b.pairTable().bucketPair(bucket));
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, SpatializerCore, ::testing::Values(1, 0), [](const auto& info) {
    return info.param == 1 ? "Spectral" : "Temporal";
});

}  // namespace
