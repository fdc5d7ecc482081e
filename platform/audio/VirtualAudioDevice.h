#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/CaptureSource.h"
#include "platform/audio/PlayoutSink.h"

#include <atomic>
#include <chrono>
#include <map>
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
    // The input volume each microphone starts with; the unique ids of those that
    // have no volume control.
    float recordingVolume = 1.0f;
    std::vector<std::string> recordingDevicesWithoutVolume;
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

    bool maxMicrophoneVolume(std::uint32_t& volume) const override;
    // A stored value per microphone: it changes nothing that the microphone hears.
    bool recordingVolume(const std::string& uniqueId, float& volume, Error* error) override;
    bool setRecordingVolume(const std::string& uniqueId, float volume, Error* error) override;

    // Replaces the device lists, as a plug or unplug would, and tells the observer.
    void plugDevices(std::vector<AudioDeviceInfo> recording, std::vector<AudioDeviceInfo> playout);
    // Blocks moved so far.
    std::uint64_t recordedBlocks() const { return recordedBlocks_.load(); }
    std::uint64_t playedBlocks() const { return playedBlocks_.load(); }

  protected:
    bool openStream(AudioDirection direction) override;
    void closeStream(AudioDirection) override {}
    bool readRecordedBlock(std::span<std::int16_t> block) override;
    bool writePlayoutBlock(std::span<const std::int16_t> block) override;
    // Counts the block and sleeps until the next one is due.
    void blockMoved(AudioDirection direction) override;

  private:
    // The stored volume of a microphone that has one, under the devices' lock.
    float* volumeOf(const std::string& uniqueId, Error* error);

    using Clock = std::chrono::steady_clock;
    void pace(Clock::time_point& due) const;

    const VirtualAudioDeviceSettings settings_;
    std::mutex devicesMutex_;
    std::vector<AudioDeviceInfo> recordingDevices_;
    std::vector<AudioDeviceInfo> playoutDevices_;
    std::map<std::string, float> recordingVolumes_;
    std::atomic<bool> initialized_{false};
    std::atomic<std::uint64_t> recordedBlocks_{0};
    std::atomic<std::uint64_t> playedBlocks_{0};
    // When the next block of each stream is due; set at its start, then its thread's.
    Clock::time_point recordingDue_;
    Clock::time_point playoutDue_;
};

}  // namespace platform::audio
