#include "SpatialTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Copies of a handle share one implementation; a copy handed to another
// thread may be read and dropped there while the original renders, since the
// first change makes the original's implementation private.
TEST(SharedHandle, CopiesLiveOnOtherThreadsWhileTheOriginalRenders) {
    SampleSpatializer original(480, SampleSpatializer::kSpectral, 1024, 48000.0);
    const uint64_t id = original.addSource();
    msm::Vector<double> block(480), out(480);
    block.fill(0.1);

    std::vector<std::thread> readers;
    for (int round = 0; round < 20; ++round) {
        SampleSpatializer copy = original;
        readers.emplace_back([copy = std::move(copy), id]() mutable {
            std::vector<uint64_t> ids;
            copy.sourceIds(ids);
            EXPECT_EQ(ids, std::vector<uint64_t>{id});
            EXPECT_EQ(copy.implementation().source(id)->distance() >= 1.0, true);
            // Changing the copy on this thread makes its own implementation.
            copy.pushSamples(id, msm::Vector<double>(480), 0.0, 2.0);
            copy.process();
        });
        original.pushSamples(id, block, 0.3, 1.5);
        original.process();
        original.readSpeakerOutput(0, out);
    }
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(original.implementation().source(id)->distance(), 1.5);
}

}  // namespace
