/*
 * Verifies that steady rendering allocates no memory, for the spectral and temporal kinds, with
 * two ears and with four speakers. Each scene sets up a spatializer with eight sources, renders
 * four blocks to let buffers reach their size, and then counts allocations on this thread over 196
 * more blocks. A block covers the push, process and read calls, with silent, float and double
 * input mixed.
 */
#include "SpatialTestSupport.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Scene {
    int32_t kind;
    std::vector<msm::PolarCoordinates> layout;  // empty: two ears
    const char* name;
};

void PrintTo(const Scene& scene, std::ostream* os) {
    *os << scene.name;
}

class RenderAllocation : public ::testing::TestWithParam<Scene> {};

TEST_P(RenderAllocation, RenderingABlockAllocatesNothing) {
    const Scene scene = GetParam();
    SampleSpatializer spatializer(480, scene.kind, 1024, 48000.0);
    std::vector<uint64_t> order;
    std::string error;
    ::testing::internal::CaptureStderr();  // the time-domain pairs may report a singular matrix
    ASSERT_TRUE(spatializer.setSpeakers(scene.layout, order, error));
    ::testing::internal::GetCapturedStderr();
    std::vector<uint64_t> ids;
    for (int i = 0; i < 8; ++i) {
        ids.push_back(spatializer.addSource());
    }
    const auto input = spatial_test::noise(480, 9);
    msm::Vector<double> in(480), out(480);
    std::copy(input.begin(), input.end(), in.begin());
    // Serves as input for source 1 and then as a read target, so after the first block source 1
    // plays the last output read. The sound itself is not checked.
    std::vector<float> floats(480, 0.25f);

    auto renderBlock = [&](int block) {
        for (size_t s = 0; s < ids.size(); ++s) {
            // Positions change every block, so filters and gains are made anew.
            const double azimuth = 0.3 * static_cast<double>(s) + 0.01 * block;
            const double distance = 1.0 + 0.5 * static_cast<double>(s) + 0.001 * block;
            if (s == 0) {
                spatializer.pushSilence(ids[s]);
            } else if (s == 1) {
                spatializer.pushFloatSamples(ids[s], floats.data(), azimuth, distance);
            } else {
                spatializer.pushSamples(ids[s], in, azimuth, distance);
            }
        }
        spatializer.process();
        // setSpeakers filled order with the ids to read, also for the empty layout.
        for (uint64_t speaker : order) {
            spatializer.readSpeakerOutput(speaker, out);
            spatializer.readFloatSpeakerOutput(speaker, floats.data());
        }
    };
    for (int block = 0; block < 4; ++block) {
        renderBlock(block);  // first cycles may size the queues
    }
    std::atomic<long> allocations{0};
    ombrel::testing::countAllocationsOnThisThread(&allocations);
    for (int block = 4; block < 200; ++block) {
        renderBlock(block);
    }
    // Counting ends before the assertion, whose own allocations could otherwise be added, and
    // before the counter goes out of scope.
    ombrel::testing::countAllocationsOnThisThread(nullptr);
    EXPECT_EQ(allocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RenderAllocation,
    ::testing::Values(Scene{1, {}, "SpectralEars"},
                      Scene{1, {{-110, 1}, {-30, 1}, {30, 1}, {110, 1}}, "SpectralSpeakers"},
                      Scene{0, {}, "TemporalEars"},
                      Scene{0, {{-110, 1}, {-30, 1}, {30, 1}, {110, 1}}, "TemporalSpeakers"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
