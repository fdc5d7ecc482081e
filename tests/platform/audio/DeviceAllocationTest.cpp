/*
 * Runs real playout and capture streams and requires that, once warm, neither device thread
 * allocates memory. Each test sets up a device and hands it to expectNoAllocationsOnceRunning,
 * which registers a CountingTransport, starts both streams, waits for both to finish their counted
 * blocks and then reads the counts. The two device threads each work on a window of their own, and
 * the test thread sees the results through atomics. A transport object serves one run, because its
 * block counts are not set back.
 */
#include "platform/audio/PlayoutSink.h"
#include "platform/audio/PulseAudioDevice.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "tests/platform/audio/PrivatePulseServer.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
using namespace std::chrono_literals;

// From its tenth call on a device thread, the transport counts that thread's
// allocations for a hundred blocks: what the backend does between two calls (the
// device read or write, the pacing, the source or sink) counts with the pull itself.
class CountingTransport final : public audio::AudioTransport {
  public:
    // The first blocks may allocate, for example while buffers grow to their size, so they are
    // left out. With 10 and 100, counting begins at the end of call 10 and ends at the end of call
    // 110.
    static constexpr int kWarmUpBlocks = 10;
    static constexpr int kCountedBlocks = 100;

    std::int32_t recordedDataIsAvailable(const std::int16_t*, std::size_t, std::size_t, std::size_t,
                                         std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t,
                                         bool, std::uint32_t& newMicLevel) override {
        newMicLevel = 0;
        step(recording_);
        return 0;
    }

    std::int32_t needMorePlayData(std::size_t frames, std::size_t, std::size_t channels,
                                  std::uint32_t, std::int16_t* samples, std::size_t& framesOut,
                                  std::int64_t*, std::int64_t*) override {
        // A constant non-zero signal fills the interleaved buffer without allocating, so the
        // transport adds nothing to the count.
        std::fill_n(samples, frames * channels, std::int16_t{1000});
        framesOut = frames;
        step(playout_);
        return 0;
    }

    // Waits until both streams went through their counted blocks.
    bool waitUntilCounted(std::chrono::milliseconds timeout) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        // Both flags are needed: the streams run on separate threads and may reach call 110 at
        // different times.
        while (!(playout_.done && recording_.done)) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    long playoutAllocations() const { return playout_.allocations.load(); }
    long recordingAllocations() const { return recording_.allocations.load(); }

  private:
    struct Window {
        int blocks = 0;  // the stream's thread only
        // Written on the device thread and read on the test thread, hence atomic; the plain block
        // count stays on one thread.
        std::atomic<long> allocations{0};
        std::atomic<bool> done{false};
    };

    // Called last in both callbacks, so the counted span begins and ends at the same point of a
    // call and takes in the whole path between two calls.
    static void step(Window& window) {
        ++window.blocks;
        if (window.blocks == kWarmUpBlocks) {
            ombrel::testing::countAllocationsOnThisThread(&window.allocations);
        } else if (window.blocks == kWarmUpBlocks + kCountedBlocks) {
            // Counting is detached before done is set. In the other order the test thread could
            // read the total while this thread was still adding to it.
            ombrel::testing::countAllocationsOnThisThread(nullptr);
            window.done = true;
        }
    }

    Window playout_;
    Window recording_;
};

// A speaker that keeps nothing but a sum, so that the sink itself allocates nothing.
class SummingSink final : public audio::PlayoutSink {
  public:
    void write(const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
               std::uint32_t) override {
        // The samples are interleaved, so 480 frames of stereo are 960 values.
        for (std::size_t i = 0; i < samplesPerChannel * channels; ++i) {
            sum_ += samples[i];
        }
    }

  private:
    std::atomic<long long> sum_{0};
};

// Returns void because the ASSERT macros leave the function with a plain return. The local shared
// pointer keeps the transport alive until both streams have stopped.
void expectNoAllocationsOnceRunning(audio::AudioDeviceModule& device) {
    auto transport = std::make_shared<CountingTransport>();
    device.registerAudioCallback(transport);
    ASSERT_TRUE(device.initPlayout() && device.startPlayout());
    ASSERT_TRUE(device.initRecording() && device.startRecording());
    const bool counted = transport->waitUntilCounted(20s);
    // The streams are stopped before the result is judged, so a timeout does not leave them
    // running.
    device.stopRecording();
    device.stopPlayout();
    ASSERT_TRUE(counted) << device.backendName() << ": the streams did not run";
    EXPECT_EQ(transport->playoutAllocations(), 0) << device.backendName() << " playout";
    EXPECT_EQ(transport->recordingAllocations(), 0) << device.backendName() << " capture";
}

TEST(DeviceAllocation, TheVirtualDeviceMovesBlocksWithoutAllocating) {
    // At speed 0.0 the threads run without pacing; at 1.0 the waiting between blocks is part of
    // what is counted. In real time 110 blocks of 10 ms take about 1.1 s, well within the 20 s
    // limit.
    for (double speed : {0.0, 1.0}) {
        audio::VirtualAudioDeviceSettings settings;
        settings.speed = speed;
        settings.captureSource =
            std::make_shared<audio::SignalGenerator>(audio::SignalGenerator::tone(440.0, 0.5));
        settings.playoutSink = std::make_shared<SummingSink>();
        audio::VirtualAudioDevice device(settings);
        ASSERT_TRUE(device.init(nullptr));
        SCOPED_TRACE(speed == 0.0 ? "unpaced" : "real time");
        expectNoAllocationsOnceRunning(device);
    }
}

TEST(DeviceAllocation, ThePulseAudioDeviceMovesBlocksWithoutAllocating) {
    PrivatePulseServer server;
    if (!server.answers()) {
        GTEST_SKIP() << "PulseAudio could not be started here; the PulseAudio backend is not "
                        "tested";
    }
    audio::PulseAudioDevice device(server.settings());
    ASSERT_TRUE(device.init(nullptr));
    ASSERT_TRUE(device.setPlayoutDeviceById(kPrivateSink));
    // Recording from the sink's own monitor gives the capture stream a source without a
    // microphone.
    ASSERT_TRUE(device.setRecordingDeviceById(std::string(kPrivateSink) + ".monitor"));
    expectNoAllocationsOnceRunning(device);
}

}  // namespace
}  // namespace ombrel::test
