// The input volume of a microphone, and the measuring capture stream.
#include "platform/audio/AveragePowerMeter.h"
#include "platform/audio/MicrophoneLevelStream.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "platform/error/PlatformErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
using namespace std::chrono_literals;

TEST(VirtualAudioDevice, KeepsAnInputVolumePerMicrophone) {
    audio::VirtualAudioDeviceSettings settings;
    // Three microphones cover three cases: one that is written to, one without a volume control,
    // and one that shows whether a write leaks to its neighbours.
    settings.recordingDevices = {{"Mic", "mic-1"}, {"Line", "line-1"}, {"Usb", "usb-1"}};
    settings.recordingVolume = 0.5f;
    settings.recordingDevicesWithoutVolume = {"line-1"};
    audio::VirtualAudioDevice device(settings);

    // Starts outside the range 0 to 1, so a call that reports success without filling in the value
    // is noticed.
    float volume = -1;
    EXPECT_TRUE(device.recordingVolume("mic-1", volume, nullptr));
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_TRUE(device.setRecordingVolume("mic-1", 0.25f, nullptr));
    EXPECT_TRUE(device.recordingVolume("mic-1", volume, nullptr));
    EXPECT_FLOAT_EQ(volume, 0.25f);
    EXPECT_TRUE(device.recordingVolume("usb-1", volume, nullptr));
    EXPECT_FLOAT_EQ(volume, 0.5f) << "each microphone has its own";

    struct Case {
        float set;
        float stored;
    };
    // Values outside the range are accepted and stored at the nearer end: 1.5 becomes 1 and -0.5
    // becomes 0. NaN needs care of its own, since its comparisons are false and an ordinary clamp
    // would let it through; it must read back as 0.
    for (Case c : {Case{1.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{std::nanf(""), 0.0f}}) {
        EXPECT_TRUE(device.setRecordingVolume("usb-1", c.set, nullptr));
        EXPECT_TRUE(device.recordingVolume("usb-1", volume, nullptr));
        EXPECT_FLOAT_EQ(volume, c.stored) << c.set;
    }

    platform::Error error;
    // A listed microphone without a volume control and an id that is not listed fail with
    // different codes, so a caller can tell the two apart.
    EXPECT_FALSE(device.recordingVolume("line-1", volume, &error));
    EXPECT_EQ(error.domain, audio::kAudioDeviceErrorDomain);
    EXPECT_EQ(error.code, int(audio::AudioDeviceError::NoVolumeControl));
    EXPECT_FALSE(device.setRecordingVolume("line-1", 0.1f, &error));
    EXPECT_FALSE(device.recordingVolume("gone", volume, &error));
    EXPECT_EQ(error.code, int(audio::AudioDeviceError::NoSuchDevice));
    // The new list replaces the old one, so mic-1 is no longer known although its volume was set
    // before.
    device.plugDevices({{"Line", "line-1"}}, {});
    EXPECT_FALSE(device.setRecordingVolume("mic-1", 0.1f, &error)) << "unplugged";
}

TEST(AveragePowerMeter, ReadsFullScaleSineAsZeroDecibelsOverItsWindow) {
    struct Case {
        double amplitude;
        float expectedDb;
    };
    // The level is 20 times the base-ten logarithm of the amplitude: 0.5 gives -6.02 dB and 0.1
    // gives -20 dB. A full-scale sine is the zero point, although its mean power is half that of a
    // full-scale square wave.
    for (Case c : {Case{1.0, 0.0f}, Case{0.5, -6.02f}, Case{0.1, -20.0f}}) {
        SCOPED_TRACE(c.amplitude);
        auto tone = audio::SignalGenerator::tone(1000.0, c.amplitude);
        audio::AveragePowerMeter meter(2, 10);
        // Before the first block the list of levels is empty, while asking for a single channel
        // gives the floor.
        EXPECT_TRUE(meter.averagePowerLevels().empty());
        EXPECT_EQ(meter.averagePower(0), audio::AveragePowerMeter::kFloorDb);
        // 480 stereo frames are 10 ms at 48 kHz. A 1000 Hz tone completes ten whole cycles in that
        // time, so a block's power does not depend on where the cycle starts.
        std::vector<std::int16_t> block(480 * 2);
        // Twelve blocks overfill the window of ten, so the average is also checked after old
        // blocks have dropped out.
        for (int i = 0; i < 12; ++i) {
            tone.read(block.data(), 480, 2, 48000);
            meter.addBlock(block);
        }
        auto levels = meter.averagePowerLevels();
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_NEAR(levels[0], c.expectedDb, 0.1);
        EXPECT_NEAR(levels[1], c.expectedDb, 0.1);
    }

    // Only the window counts: ten blocks of silence after the tone read as silence.
    auto tone = audio::SignalGenerator::tone(1000.0, 1.0);
    audio::AveragePowerMeter meter(1, 10);
    std::vector<std::int16_t> block(480);
    tone.read(block.data(), 480, 1, 48000);
    meter.addBlock(block);
    std::fill(block.begin(), block.end(), 0);
    // Exactly ten blocks are needed: after nine the tone would still be inside the window and lift
    // the average above the floor.
    for (int i = 0; i < 10; ++i) {
        meter.addBlock(block);
    }
    EXPECT_EQ(meter.averagePower(0), audio::AveragePowerMeter::kFloorDb);
    // This meter has one channel, so channel 5 does not exist; it reads as the floor instead of
    // failing.
    EXPECT_EQ(meter.averagePower(5), audio::AveragePowerMeter::kFloorDb);
    meter.reset();
    EXPECT_TRUE(meter.averagePowerLevels().empty());
}

TEST(MicrophoneLevelStream, MeasuresTheChosenMicrophoneWhileItRuns) {
    audio::VirtualAudioDeviceSettings settings;
    // Faster than real time, to keep the wait for twelve blocks short.
    settings.speed = 4.0;
    settings.recordingChannels = 2;
    settings.recordingDevices = {{"Mic", "mic-1"}, {"Usb", "usb-1"}};
    settings.captureSource =
        std::make_shared<audio::SignalGenerator>(audio::SignalGenerator::tone(440.0, 0.5));
    auto device = std::make_shared<audio::VirtualAudioDevice>(settings);
    ASSERT_TRUE(device->init(nullptr));
    audio::MicrophoneLevelStream stream(device);
    EXPECT_TRUE(stream.averagePowerLevels().empty());

    ASSERT_TRUE(stream.start("usb-1"));
    EXPECT_TRUE(stream.running());
    EXPECT_EQ(device->selectedRecordingDeviceId(), "usb-1");
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // The deadline only bounds the wait and reports nothing itself; if no block was measured, the
    // size check below fails.
    while (device->recordedBlocks() < 12 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    auto levels = stream.averagePowerLevels();
    ASSERT_EQ(levels.size(), 2u);
    // Both channels carry the generator's tone of amplitude 0.5, which is -6.02 dB.
    EXPECT_NEAR(levels[0], -6.02f, 0.1);
    EXPECT_NEAR(levels[1], -6.02f, 0.1);

    // An id the module does not list measures the default microphone.
    ASSERT_TRUE(stream.start("gone"));
    // The stream was still running on usb-1 when it was started again. An empty selection means
    // the default device, so the earlier choice must not linger.
    EXPECT_FALSE(device->selectedRecordingDeviceId());
    stream.stop();
    EXPECT_FALSE(stream.running());
    // Stopping also drops the levels, so a reader does not take old values for current ones.
    EXPECT_TRUE(stream.averagePowerLevels().empty());
}

}  // namespace
}  // namespace ombrel::test
