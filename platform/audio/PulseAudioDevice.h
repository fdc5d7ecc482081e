#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AudioStreamThread.h"
#include "platform/error/PlatformErrors.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_simple;

namespace platform::audio {

struct PulseAudioSettings {
    // The server to reach; empty for the session's own (PULSE_SERVER, the user's
    // runtime folder). PipeWire desktops answer here as well.
    std::string server;
    std::string applicationName = "ombrel";
    std::chrono::milliseconds connectTimeout{2000};
    std::uint32_t sampleRate = 48000;
    std::size_t recordingChannels = 1;
    std::size_t playoutChannels = 2;
    // What the playout stream keeps buffered: the price of fewer underruns is delay.
    std::uint32_t playoutBufferMs = 40;
    // Monitor sources replay what a sink plays; they are no microphones.
    bool includeMonitorSources = false;
};

// Real devices through a PulseAudio server: sinks are playout devices and sources
// recording devices, their unique ids the server's names for them. The device list
// and hot-plug events come over one context on a PulseAudio main-loop thread; each
// running stream has a thread of its own whose blocking reads and writes pace it.
class PulseAudioDevice final : public AudioDeviceModule {
  public:
    explicit PulseAudioDevice(PulseAudioSettings settings = {});
    ~PulseAudioDevice() override;

    // True when a server answers within the time-out.
    static bool serverAnswers(const PulseAudioSettings& settings);

    std::string_view backendName() const override { return "pulseaudio"; }
    bool init(Error* error) override;
    void terminate() override;
    bool initialized() const override { return context_ != nullptr; }

    std::vector<AudioDeviceInfo> playoutDevices() override;
    std::vector<AudioDeviceInfo> recordingDevices() override;
    int defaultPlayoutDevice() override;
    int defaultRecordingDevice() override;

    bool initPlayout() override;
    bool playoutIsInitialized() const override { return playoutInitialized_.load(); }
    bool startPlayout() override;
    bool stopPlayout() override;
    bool playing() const override { return playout_.running(); }
    bool initRecording() override;
    bool recordingIsInitialized() const override { return recordingInitialized_.load(); }
    bool startRecording() override;
    bool stopRecording() override;
    bool recording() const override { return recording_.running(); }

    std::uint32_t playoutSampleRate() const override { return settings_.sampleRate; }
    std::uint32_t recordingSampleRate() const override { return settings_.sampleRate; }
    std::size_t playoutChannels() const override { return settings_.playoutChannels; }
    std::size_t recordingChannels() const override { return settings_.recordingChannels; }
    std::uint16_t playoutDelayMs() const override { return playoutDelayMs_.load(); }
    std::uint16_t recordingDelayMs() const override { return recordingDelayMs_.load(); }

  protected:
    void selectionChanged(AudioDirection direction) override;

  private:
    struct ServerDefaults {
        std::string sink;
        std::string source;
    };
    std::vector<AudioDeviceInfo> queryDevices(AudioDirection direction);
    ServerDefaults queryDefaults();
    int indexOfDefault(AudioDirection direction);
    bool openStream(AudioDirection direction);
    bool recordOneBlock();
    bool playOneBlock();
    void onServerEvent();
    void runNotifier();

    const PulseAudioSettings settings_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;

    std::mutex controlMutex_;  // serialises start, stop and restart of the streams
    pa_simple* recordStream_ = nullptr;
    pa_simple* playStream_ = nullptr;
    AudioStreamThread recording_;
    AudioStreamThread playout_;
    std::atomic<bool> playoutInitialized_{false};
    std::atomic<bool> recordingInitialized_{false};
    std::atomic<std::uint16_t> playoutDelayMs_{0};
    std::atomic<std::uint16_t> recordingDelayMs_{0};
    std::uint32_t blockCounter_ = 0;

    // Hot-plug news travels from the main-loop thread to this one, which tells the
    // observer while no lock of the module or of PulseAudio is held.
    std::mutex notifyMutex_;
    std::condition_variable notifyChanged_;
    bool devicesChanged_ = false;
    bool notifierStop_ = false;
    std::thread notifier_;
};

}  // namespace platform::audio
