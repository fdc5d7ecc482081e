/*
 * Checks the virtual audio device, which needs no sound hardware, and the factory that picks a
 * backend. The stream tests connect a generator or a MemorySink on the device's side with a
 * RecordingTransport on the other, run the device unpaced and judge the samples by their power at
 * the tone's frequency. They follow the order a stream needs: init, then the init of the
 * direction, then its start. The remaining tests cover selecting and plugging devices, and what
 * the factory does when no sound server answers.
 */
#include "platform/audio/AudioDeviceModuleFactory.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/RecordingTransport.h"

#include <gtest/gtest.h>

#include <memory>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
using namespace std::chrono_literals;

class CountingObserver final : public audio::AudioDeviceObserver {
  public:
    void onErrorIsReported(audio::AudioDirection) override { ++errors; }
    void onWarningIsReported(audio::AudioDirection) override { ++warnings; }
    void onDevicesChanged() override { ++changes; }
    // Atomic, so that a count stays correct whichever thread reports the event.
    std::atomic<int> errors{0};
    std::atomic<int> warnings{0};
    std::atomic<int> changes{0};
};

audio::VirtualAudioDeviceSettings fastSettings() {
    audio::VirtualAudioDeviceSettings settings;
    settings.speed = 0.0;  // as fast as the threads go
    return settings;
}

TEST(VirtualAudioDevice, CapturesTheGeneratorInTenMillisecondBlocksOnItsOwnThread) {
    auto settings = fastSettings();
    settings.captureSource =
        std::make_shared<audio::SignalGenerator>(audio::SignalGenerator::tone(440.0, 0.5));
    audio::VirtualAudioDevice device(settings);
    // Only capture is examined here, so the playout signal does not matter.
    auto transport = std::make_shared<RecordingTransport>(audio::SignalGenerator::silence());
    device.registerAudioCallback(transport);
    ASSERT_TRUE(device.init(nullptr));
    ASSERT_TRUE(device.initRecording());
    ASSERT_TRUE(device.startRecording());
    EXPECT_TRUE(device.recording());
    // 48000 samples are 100 blocks of 480, one second of sound, which arrives sooner because the
    // device is not paced.
    auto captured = transport->waitForCaptured(0, 48000);
    device.stopRecording();
    EXPECT_FALSE(device.recording());
    ASSERT_EQ(captured.size(), 48000u);
    EXPECT_EQ(transport->blockSize(), 480u);
    EXPECT_EQ(transport->recordingThreadName(), "ombrel-record");
    // The tone's amplitude of 0.5 gives about 0.0625, so 0.05 accepts little loss.
    EXPECT_GT(goertzelPower(captured, 440.0, 48000), 0.05);
}

TEST(VirtualAudioDevice, PlaysTheTransportIntoMemory) {
    auto settings = fastSettings();
    auto sink = std::make_shared<audio::MemorySink>();
    settings.playoutSink = sink;
    audio::VirtualAudioDevice device(settings);
    auto transport =
        std::make_shared<RecordingTransport>(audio::SignalGenerator::tone(1000.0, 0.5));
    device.registerAudioCallback(transport);
    ASSERT_TRUE(device.init(nullptr));
    // init alone is not enough: playout has to be initialised itself before it can start.
    EXPECT_FALSE(device.startPlayout());  // not initialised
    ASSERT_TRUE(device.initPlayout());
    ASSERT_TRUE(device.startPlayout());
    // 4800 frames are ten blocks. The device is unpaced, so the sink may hold more by the time it
    // stops.
    ASSERT_TRUE(sink->waitForFrames(4800, 15s));
    device.stopPlayout();
    EXPECT_EQ(sink->channels(), 2u);
    EXPECT_EQ(sink->sampleRate(), 48000u);
    EXPECT_EQ(transport->playoutThreadName(), "ombrel-playout");
    auto samples = sink->samples();
    std::vector<std::int16_t> right;
    // Odd indices are the right channel. The first 9600 values are 4800 stereo frames, and finding
    // the tone here shows that the signal reaches the second channel too.
    for (std::size_t i = 1; i < 9600; i += 2) {
        right.push_back(samples[i]);
    }
    EXPECT_GT(goertzelPower(right, 1000.0, 48000), 0.05);
}

TEST(VirtualAudioDevice, ATransportThatIsGoneIsSkipped) {
    auto settings = fastSettings();
    auto sink = std::make_shared<audio::MemorySink>();
    settings.playoutSink = sink;
    audio::VirtualAudioDevice device(settings);
    {
        auto transport =
            std::make_shared<RecordingTransport>(audio::SignalGenerator::tone(1000.0, 0.5));
        // The device must not keep the transport alive: the only other owner goes at the end of
        // this scope, before playout starts.
        device.registerAudioCallback(transport);
    }
    ASSERT_TRUE(device.init(nullptr) && device.initPlayout() && device.startPlayout());
    ASSERT_TRUE(sink->waitForFrames(960, 15s));
    device.stopPlayout();
    auto samples = sink->samples();
    // The stream keeps running without a transport and plays zeros, so the sink still fills.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(VirtualAudioDevice, SelectsDevicesByIndexOrIdAndReportsPlugging) {
    audio::VirtualAudioDevice device;
    auto observer = std::make_shared<CountingObserver>();
    device.registerEventObserver(observer);
    ASSERT_TRUE(device.init(nullptr));
    EXPECT_EQ(device.playoutDevices(),
              (std::vector<audio::AudioDeviceInfo>{{"Virtual Speaker", "virtual-speaker"}}));
    EXPECT_EQ(device.defaultRecordingDevice(), 0);
    // No id is reported until a device is chosen, although the default already has an index.
    EXPECT_FALSE(device.selectedPlayoutDeviceId());

    device.plugDevices({{"Mic", "mic-1"}, {"Headset Mic", "mic-2"}}, {{"Headset", "out-2"}});
    // Both lists were replaced in one call and that counts as one change, already reported when
    // the call returns.
    EXPECT_EQ(observer->changes.load(), 1);
    struct Case {
        std::string id;
        bool known;
    };
    // The known id comes last, so the selection checked below is the result of a switch and not of
    // the first choice.
    for (const Case& c : {Case{"mic-2", true}, Case{"mic-9", false}, Case{"mic-1", true}}) {
        EXPECT_EQ(device.setRecordingDeviceById(c.id), c.known) << c.id;
    }
    EXPECT_EQ(device.selectedRecordingDeviceId(), "mic-1");
    EXPECT_TRUE(device.setRecordingDevice(1));
    EXPECT_EQ(device.selectedRecordingDeviceId(), "mic-2");
    // Only one speaker is plugged in, so index 1 is out of range.
    EXPECT_FALSE(device.setPlayoutDevice(1));
    device.useRecordingDefaultDevice();
    // Going back to the default clears the explicit choice.
    EXPECT_FALSE(device.selectedRecordingDeviceId());

    std::uint32_t volume = 0;
    EXPECT_TRUE(device.maxMicrophoneVolume(volume));
    EXPECT_EQ(volume, 255u);
}

TEST(AudioDeviceModuleFactory, TheBackendIsASetting) {
    EXPECT_EQ(audio::audioBackendFromName("virtual"), audio::AudioBackend::Virtual);
    EXPECT_EQ(audio::audioBackendFromName("pulseaudio"), audio::AudioBackend::PulseAudio);
    EXPECT_EQ(audio::audioBackendFromName("automatic"), audio::AudioBackend::Automatic);
    // An unknown name gives no value instead of falling back to a backend.
    EXPECT_FALSE(audio::audioBackendFromName("alsa"));

    audio::AudioDeviceSettings settings;
    // A socket that does not exist keeps the result the same on machines where a sound server
    // runs.
    settings.pulseAudio.server = "unix:/nonexistent/ombrel-no-server";
    settings.pulseAudio.connectTimeout = 500ms;
    auto automatic = audio::createAudioDeviceModule(settings, nullptr);
    ASSERT_TRUE(automatic);
    EXPECT_EQ(automatic->backendName(), "virtual");  // no sound server answers

    settings.backend = audio::AudioBackend::PulseAudio;
    platform::Error error;
    // A backend asked for by name is not replaced by another: the factory returns nothing and
    // fills in the error, whereas the automatic choice above fell back.
    EXPECT_FALSE(audio::createAudioDeviceModule(settings, &error));
    EXPECT_EQ(error.domain, audio::kPulseAudioErrorDomain);

    settings.backend = audio::AudioBackend::Virtual;
    auto device = audio::createAudioDeviceModule(settings, nullptr);
    ASSERT_TRUE(device);
    // The factory hands out a device that is already initialised, so the caller need not call init
    // first.
    EXPECT_TRUE(device->initialized());
}

}  // namespace
}  // namespace ombrel::test
