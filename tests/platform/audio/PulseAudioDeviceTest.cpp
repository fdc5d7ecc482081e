/*
 * Checks the PulseAudio backend against a real server that holds only what the tests load, so
 * exact device counts and names can be expected. The fixture starts a fresh server for each test
 * and skips the test where none answers. Tests change the server from outside through pactl and
 * look at the effect through the device. Sound is checked in a loop: the transport's tone goes to
 * the null sink, comes back through the sink's monitor and is judged by its power at chosen
 * frequencies.
 */
#include "platform/audio/PulseAudioDevice.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/PrivatePulseServer.h"
#include "tests/platform/audio/RecordingTransport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
using namespace std::chrono_literals;

constexpr const char* kSink = kPrivateSink;

class ChangeObserver final : public audio::AudioDeviceObserver {
  public:
    void onErrorIsReported(audio::AudioDirection) override {}
    void onWarningIsReported(audio::AudioDirection) override {}
    void onDevicesChanged() override {
        // The counter changes under the mutex that the waiter holds while it checks, so a
        // notification cannot slip in between its check and its sleep.
        std::lock_guard lock(mutex_);
        ++changes_;
        changed_.notify_all();
    }
    bool waitForChange(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        // The count is not reset, so a change that came before this call satisfies it at once.
        return changed_.wait_for(lock, timeout, [&] { return changes_ > 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int changes_ = 0;
};

class PulseAudioDeviceTest : public testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<PrivatePulseServer>();
        if (!server_->answers()) {
            // A skip in SetUp also keeps the test body from running, so the tests may rely on a
            // server that answers.
            GTEST_SKIP() << "PulseAudio could not be started here (is the pulseaudio package "
                            "installed?); the PulseAudio backend is not tested";
        }
    }
    // One server per test, so a sink or source loaded by one test is not seen by the next.
    std::unique_ptr<PrivatePulseServer> server_;
};

TEST_F(PulseAudioDeviceTest, ListsTheNullSinkWithItsUniqueId) {
    audio::PulseAudioDevice device(server_->settings());
    ASSERT_TRUE(device.init(nullptr));
    auto sinks = device.playoutDevices();
    ASSERT_EQ(sinks.size(), 1u);
    EXPECT_EQ(sinks[0].uniqueId, kSink);
    EXPECT_EQ(sinks[0].name, "OmbrelTestSink");
    EXPECT_EQ(device.defaultPlayoutDevice(), 0);
    auto sources = device.recordingDevices();
    // PulseAudio gives each sink a monitor source named after it. It is the only source here, as
    // the server loads no microphone.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].uniqueId, std::string(kSink) + ".monitor");

    auto settings = server_->settings();
    settings.includeMonitorSources = false;
    audio::PulseAudioDevice microphonesOnly(settings);
    ASSERT_TRUE(microphonesOnly.init(nullptr));
    // With monitors left out nothing remains, which shows that the monitor is filtered and not
    // merely renamed.
    EXPECT_TRUE(microphonesOnly.recordingDevices().empty());
}

TEST_F(PulseAudioDeviceTest, PlaysToTheNullSinkAndRecordsItsMonitor) {
    audio::PulseAudioDevice device(server_->settings());
    auto transport =
        std::make_shared<RecordingTransport>(audio::SignalGenerator::tone(1000.0, 0.5));
    device.registerAudioCallback(transport);
    ASSERT_TRUE(device.init(nullptr));
    ASSERT_TRUE(device.setPlayoutDeviceById(kSink));
    ASSERT_TRUE(device.setRecordingDeviceById(std::string(kSink) + ".monitor"));
    ASSERT_TRUE(device.initPlayout() && device.startPlayout());
    ASSERT_TRUE(device.initRecording() && device.startRecording());
    // Half a second to fill the buffers, then half a second to judge.
    auto captured = transport->waitForCaptured(24000, 24000);
    device.stopRecording();
    device.stopPlayout();
    // The wait returns an empty vector on timeout, so this check must come before the samples are
    // judged.
    ASSERT_EQ(captured.size(), 24000u);
    // 480 frames are 10 ms at 48 kHz.
    EXPECT_EQ(transport->blockSize(), 480u);
    EXPECT_EQ(transport->recordingThreadName(), "ombrel-record");
    EXPECT_EQ(transport->playoutThreadName(), "ombrel-playout");
    // A sine of amplitude 0.5 gives about 0.25 times 0.25, or 0.0625. The bound of 0.01 leaves
    // room for loss on the way, and the check at 440 Hz rules out noise that is strong everywhere.
    EXPECT_GT(goertzelPower(captured, 1000.0, 48000), 0.01);
    EXPECT_LT(goertzelPower(captured, 440.0, 48000), 0.001);
}

TEST_F(PulseAudioDeviceTest, ReportsAPluggedDevice) {
    audio::PulseAudioDevice device(server_->settings());
    auto observer = std::make_shared<ChangeObserver>();
    device.registerEventObserver(observer);
    ASSERT_TRUE(device.init(nullptr));
    // Loaded after init, so the sink must reach the device as a change and not through its first
    // listing.
    ASSERT_EQ(server_->pactl("load-module module-null-sink sink_name=ombrel_second_sink"), 0);
    EXPECT_TRUE(observer->waitForChange(10s));
    auto sinks = device.playoutDevices();
    EXPECT_EQ(sinks.size(), 2u);
    // An unknown id is refused, while the sink that has just appeared can be chosen at once.
    EXPECT_FALSE(device.setPlayoutDeviceById("ombrel_no_such_sink"));
    EXPECT_TRUE(device.setPlayoutDeviceById("ombrel_second_sink"));
}

TEST_F(PulseAudioDeviceTest, WritesAndReadsTheInputVolumeOfASource) {
    ASSERT_EQ(server_->pactl("load-module module-null-source source_name=ombrel_test_source"), 0);
    audio::PulseAudioDevice device(server_->settings());
    ASSERT_TRUE(device.init(nullptr));
    for (float volume : {0.5f, 0.12f, 1.0f}) {
        ASSERT_TRUE(device.setRecordingVolume("ombrel_test_source", volume, nullptr));
        float read = -1;
        ASSERT_TRUE(device.recordingVolume("ombrel_test_source", read, nullptr));
        // PulseAudio keeps volumes as whole numbers, so a value may come back slightly rounded.
        EXPECT_NEAR(read, volume, 1e-4) << volume;
    }
    // The server allows more than 100 %; the module's scale ends at 1.
    ASSERT_EQ(server_->pactl("set-source-volume ombrel_test_source 150%"), 0);
    float read = -1;
    ASSERT_TRUE(device.recordingVolume("ombrel_test_source", read, nullptr));
    // 150 % must read as exactly 1, not 1.5.
    EXPECT_EQ(read, 1.0f);

    platform::Error error;
    EXPECT_FALSE(device.recordingVolume("ombrel_no_such_source", read, &error));
    EXPECT_EQ(error.domain, audio::kAudioDeviceErrorDomain);
    EXPECT_EQ(error.code, int(audio::AudioDeviceError::NoSuchDevice));
    EXPECT_FALSE(device.setRecordingVolume("ombrel_no_such_source", 0.5f, &error));
}

}  // namespace
}  // namespace ombrel::test
