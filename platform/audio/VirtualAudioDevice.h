#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AudioStreamThread.h"
#include "platform/audio/CaptureSource.h"
#include "platform/audio/PlayoutSink.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::audio {

struct VirtualAudioDeviceSettings {
    std::uint32_t sampleRate = 48000;
    std::size_t recordingChannels = 1;
    std::size_t playoutChannels = 2;
    // 1.0 is real time; 2.0 twice as fast; 0 as fast as the threads can go.
    double speed = 1.0;
    // Silence when absent; the speaker's blocks are dropped when absent.
    std::shared_ptr<CaptureSource> captureSource;
    std::shared_ptr<PlayoutSink> playoutSink;
    std::vector<AudioDeviceInfo> recordingDevices{{"Virtual Microphone", "virtual-microphone"}};
    std::vector<AudioDeviceInfo> playoutDevices{{"Virtual Speaker", "virtual-speaker"}};
};

// A sound card without hardware, for tests and machines without a sound server:
// the microphone reads its capture source and the speaker writes to its sink, one
// 10 ms block at a time on a recording and a playout thread of their own.
class VirtualAudioDevice final : public AudioDeviceModule {
  public:
    explicit VirtualAudioDevice(VirtualAudioDeviceSettings settings = {});
    ~VirtualAudioDevice() override;

    std::string_view backendName() const override { return "virtual"; }
    bool init(Error* error) override;
    void terminate() override;
    bool initialized() const override { return initialized_.load(); }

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
    bool maxMicrophoneVolume(std::uint32_t& volume) const override;

    // Replaces the device lists, as a plug or unplug would, and tells the observer.
    void plugDevices(std::vector<AudioDeviceInfo> recording, std::vector<AudioDeviceInfo> playout);
    // Blocks moved so far.
    std::uint64_t recordedBlocks() const { return recordedBlocks_.load(); }
    std::uint64_t playedBlocks() const { return playedBlocks_.load(); }

  private:
    bool recordOneBlock(std::chrono::steady_clock::time_point& due);
    bool playOneBlock(std::chrono::steady_clock::time_point& due);
    void pace(std::chrono::steady_clock::time_point& due) const;

    const VirtualAudioDeviceSettings settings_;
    std::mutex devicesMutex_;
    std::vector<AudioDeviceInfo> recordingDevices_;
    std::vector<AudioDeviceInfo> playoutDevices_;
    std::atomic<bool> initialized_{false};
    std::atomic<bool> playoutInitialized_{false};
    std::atomic<bool> recordingInitialized_{false};
    std::atomic<std::uint64_t> recordedBlocks_{0};
    std::atomic<std::uint64_t> playedBlocks_{0};
    std::mutex controlMutex_;  // serialises start and stop of the two threads
    AudioStreamThread recording_;
    AudioStreamThread playout_;
};

}  // namespace platform::audio
