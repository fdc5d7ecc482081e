/*
 * Calls the playout callback on the test's own thread with eight assigned tone channels and counts
 * heap allocations around it. For each output format one uncounted call comes first, then fifty
 * counted ones that must not allocate.
 */
#include "Media/engine/AudioManager.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "tests/Media/engine/ToneEngine.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>

namespace ombrel::test {
namespace {

// The playout callback runs on the device's real-time thread: once the first block
// at a rate has sized the resamplers, it allocates nothing, the echo canceller's
// reverse stream included.
TEST(PlayoutCallback, AllocatesNothingOnceRunning) {
    auto device = std::make_shared<platform::audio::VirtualAudioDevice>();
    device->init(nullptr);
    ToneEngine engine(device);
    auto manager = AudioManager::create(1, device);
    manager->attachVoiceEngine(&engine);
    for (int i = 0; i < 8; ++i) {
        engine.setTone(i, 300.0 + 100.0 * i, 0.1);
        manager->assignPeer("peer" + std::to_string(i), i);
    }
    struct Case {
        std::uint32_t rate;
        std::size_t channels;
    };
    for (Case c : {Case{48000, 2}, Case{44100, 2}, Case{48000, 1}}) {
        std::vector<std::int16_t> buffer(c.rate / 100 * c.channels);
        std::size_t written = 0;
        manager->needMorePlayData(c.rate / 100, 2, c.channels, c.rate, buffer.data(), written,
                                  nullptr, nullptr);
        std::atomic<long> allocations{0};
        // Counting covers the calling thread only, which is why the callback is called directly
        // instead of through the device's thread.
        ombrel::testing::countAllocationsOnThisThread(&allocations);
        for (int block = 0; block < 50; ++block) {
            manager->needMorePlayData(c.rate / 100, 2, c.channels, c.rate, buffer.data(), written,
                                      nullptr, nullptr);
        }
        // Counting stops before the checks, which may allocate themselves, and before the local
        // counter goes out of scope.
        ombrel::testing::countAllocationsOnThisThread(nullptr);
        EXPECT_EQ(allocations.load(), 0) << c.rate << " Hz, " << c.channels << " channels";
        EXPECT_EQ(written, c.rate / 100);
    }
    // Three formats with 51 calls each make 153 blocks, so the canceller was fed during the
    // counted calls too.
    EXPECT_GE(engine.reverseBlocks(), 150u);
    manager->shutdown();
}

}  // namespace
}  // namespace ombrel::test
