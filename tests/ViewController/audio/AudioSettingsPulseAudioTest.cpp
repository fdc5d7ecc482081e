// The audio tab on a PulseAudio server of the test's own: two null sinks and a null
// source.
#include "ViewController/Settings/AudioSettingsViewController.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Sound/AudioDeviceSoundPlayer.h"
#include "platform/audio/MicrophoneLevelStream.h"
#include "platform/audio/PulseAudioDevice.h"
#include "tests/ViewController/support/UiTest.h"
#include "tests/platform/audio/PrivatePulseServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ombrel::testing::UiTest;
using Tab = AudioSettingsViewController;
namespace audio = platform::audio;

constexpr const char* kSecondSink = "ombrel_second_sink";
constexpr const char* kSource = "ombrel_test_source";

// Runs the tab against a private server, so the devices, their order and their volumes do not
// depend on the machine. The server is declared before the tab and therefore outlives it.
class AudioSettingsPulseAudioTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        server_ = std::make_unique<ombrel::test::PrivatePulseServer>(std::vector<std::string>{
            std::string("module-null-sink sink_name=") + kSecondSink +
                " sink_properties=device.description=SecondSink",
            std::string("module-null-source source_name=") + kSource + " description=TestSource"});
        if (!server_->answers()) {
            // A skip in SetUp keeps the test body from running, but TearDown still runs, with a
            // tab_ that is null.
            GTEST_SKIP() << "PulseAudio could not be started here; the tab over it is not tested";
        }
        settings_.backend = audio::AudioBackend::PulseAudio;
        settings_.pulseAudio = server_->settings();
        // Each sink also has a monitor source. Leaving these out makes TestSource the only
        // microphone the tab can list.
        settings_.pulseAudio.includeMonitorSources = false;
        // Both registrations come before the tab is taken from the container, so that it works on
        // the private server's devices.
        container().registerInstance(std::make_shared<ombrel::ui::AudioDevices>(settings_));
        container().registerInstance<ombrel::ui::SoundPlayer>(
            std::make_shared<ombrel::ui::AudioDeviceSoundPlayer>(settings_));
        tab_ = container().object<Tab>();
        tab_->awakeFromNib();
    }

    void TearDown() override {
        tab_.reset();
        UiTest::TearDown();
    }

    // A measuring stream on a sink's monitor, which replays what the sink plays.
    std::unique_ptr<audio::MicrophoneLevelStream> monitorOf(const std::string& sink) {
        // Starts from fresh server settings and turns monitors on for this device alone;
        // settings_, which the tab uses, keeps them off.
        auto settings = server_->settings();
        settings.includeMonitorSources = true;
        auto device = std::make_shared<audio::PulseAudioDevice>(settings);
        EXPECT_TRUE(device->init(nullptr));
        auto stream = std::make_unique<audio::MicrophoneLevelStream>(device);
        // PulseAudio names a sink's monitor after the sink, with ".monitor" added.
        EXPECT_TRUE(stream->start(sink + ".monitor"));
        return stream;
    }

    static float loudest(const audio::MicrophoneLevelStream& stream) {
        // Reads the first channel only. Before anything is measured the answer is the meter's
        // floor, which counts as silence in the comparisons.
        auto levels = stream.averagePowerLevels();
        return levels.empty() ? audio::AveragePowerMeter::kFloorDb : levels[0];
    }

    std::unique_ptr<ombrel::test::PrivatePulseServer> server_;
    audio::AudioDeviceSettings settings_;
    std::shared_ptr<Tab> tab_;
};

TEST_F(AudioSettingsPulseAudioTest, ListsTheServersDevicesAndCalibratesItsSource) {
    EXPECT_EQ(*tab_->microsArray(), std::vector<QString>{"TestSource"});
    EXPECT_EQ(*tab_->speakersArray(), (std::vector<QString>{"OmbrelTestSink", "SecondSink"}));
    audio::PulseAudioDevice probe(settings_.pulseAudio);
    ASSERT_TRUE(probe.init(nullptr));
    // Which of the two sinks is the default is the server's decision, so the test asks for it
    // through a device of its own instead of assuming a name.
    const auto outputs = probe.playoutDevices();
    const int defaultOutput = probe.defaultPlayoutDevice();
    ASSERT_GE(defaultOutput, 0);
    EXPECT_EQ(SettingsService::stringForKey(Tab::kSpeakerSelectedKey),
              nlohmann::json(outputs[std::size_t(defaultOutput)].name));
    EXPECT_EQ(SettingsService::stringForKey(Tab::kRingingUIDSelectedKey),
              nlohmann::json(outputs[std::size_t(defaultOutput)].uniqueId));
    EXPECT_EQ(SettingsService::stringForKey(Tab::kMicroSelectedKey), nlohmann::json("TestSource"));

    // The volume is first lowered to 30%, so that the 1.0 read below can only come from the start
    // of the calibration.
    ASSERT_EQ(server_->pactl(std::string("set-source-volume ") + kSource + " 30%"), 0);
    tab_->viewDidAppear();
    tab_->startCalibration();
    float volume = 0;
    ASSERT_TRUE(probe.recordingVolume(kSource, volume, nullptr));
    EXPECT_NEAR(volume, 1.0f, 1e-4) << "the calibration starts at full volume";
    tab_->stopAllTests();
}

TEST_F(AudioSettingsPulseAudioTest, TheSpeakerTestIsHeardOnTheChosenSink) {
    // Row 1 is SecondSink, after OmbrelTestSink in row 0.
    tab_->selectItem(1, tab_->speakersArray());
    ASSERT_EQ(SettingsService::stringForKey(Tab::kSpeakerUIDSelectedKey),
              nlohmann::json(kSecondSink));
    // Both monitors listen before the sound starts. Once the chosen sink rises above -40 dB, the
    // other must still be below -80 dB, which shows that the sound went to one sink and not to
    // both.
    auto chosen = monitorOf(kSecondSink);
    auto other = monitorOf(ombrel::test::kPrivateSink);
    tab_->testSpeakersAction();
    EXPECT_TRUE(processEventsUntil([&] { return loudest(*chosen) > -40.0f; }));
    EXPECT_LT(loudest(*other), -80.0f);
    tab_->stopAllTests();
}

}  // namespace
