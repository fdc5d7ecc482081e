#pragma once

#include "platform/audio/AudioDeviceModule.h"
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

    // The source's volume on the server, the mean of its channels; PulseAudio gives
    // every source one (in hardware or in software).
    bool recordingVolume(const std::string& uniqueId, float& volume, Error* error) override;
    bool setRecordingVolume(const std::string& uniqueId, float volume, Error* error) override;

    std::uint16_t playoutDelayMs() const override { return playoutDelayMs_.load(); }
    std::uint16_t recordingDelayMs() const override { return recordingDelayMs_.load(); }

  protected:
    void selectionChanged(AudioDirection direction) override;
    bool openStream(AudioDirection direction) override;
    void closeStream(AudioDirection direction) override;
    bool readRecordedBlock(std::span<std::int16_t> block) override;
    bool writePlayoutBlock(std::span<const std::int16_t> block) override;

  private:
    struct ServerDefaults {
        std::string sink;
        std::string source;
    };
    std::vector<AudioDeviceInfo> queryDevices(AudioDirection direction);
    ServerDefaults queryDefaults();
    int indexOfDefault(AudioDirection direction);
    void onServerEvent();
    void runNotifier();

    const PulseAudioSettings settings_;
    pa_threaded_mainloop* mainloop_ = nullptr;
    pa_context* context_ = nullptr;

    // Opened and closed under the base's control lock, used by the stream's thread.
    pa_simple* recordStream_ = nullptr;
    pa_simple* playStream_ = nullptr;
    std::atomic<std::uint16_t> playoutDelayMs_{0};
    std::atomic<std::uint16_t> recordingDelayMs_{0};
    std::uint32_t blockCounter_ = 0;  // recording thread only

    // Hot-plug news travels from the main-loop thread to this one, which tells the
    // observer while no lock of the module or of PulseAudio is held.
    std::mutex notifyMutex_;
    std::condition_variable notifyChanged_;
    bool devicesChanged_ = false;
    bool notifierStop_ = false;
    std::thread notifier_;
};

}  // namespace platform::audio
