#pragma once

#include "platform/audio/AudioDeviceInfo.h"
#include "platform/audio/AudioDeviceObserver.h"
#include "platform/audio/AudioTransport.h"
#include "platform/error/Error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::audio {

// The machine's audio input and output as the media engine sees them: device
// lists, a selected device per direction, and, once started, a 10 ms capture
// callback on a recording thread and a 10 ms playout callback on a playout thread,
// each thread the module's own. Backends: PulseAudio and a virtual device.
//
// The transport and the observer are held weakly and skipped when gone. The module
// never holds a lock of its own while it calls either of them.
class AudioDeviceModule {
  public:
    static constexpr std::uint32_t kBlockMs = 10;

    virtual ~AudioDeviceModule() = default;

    void registerAudioCallback(std::weak_ptr<AudioTransport> transport);
    void registerEventObserver(std::weak_ptr<AudioDeviceObserver> observer);

    virtual std::string_view backendName() const = 0;

    virtual bool init(Error* error) = 0;
    virtual void terminate() = 0;
    virtual bool initialized() const = 0;

    virtual std::vector<AudioDeviceInfo> playoutDevices() = 0;
    virtual std::vector<AudioDeviceInfo> recordingDevices() = 0;
    // Index of the system's default device in the list, -1 when there is none.
    virtual int defaultPlayoutDevice() = 0;
    virtual int defaultRecordingDevice() = 0;

    // Selection by index into the current list or by unique id; false when there is
    // no such device. Without a selection the module follows the system default. A
    // running stream moves to the new device at once.
    bool setPlayoutDevice(std::size_t index);
    bool setPlayoutDeviceById(const std::string& uniqueId);
    void usePlayoutDefaultDevice();
    std::optional<std::string> selectedPlayoutDeviceId() const;
    bool setRecordingDevice(std::size_t index);
    bool setRecordingDeviceById(const std::string& uniqueId);
    void useRecordingDefaultDevice();
    std::optional<std::string> selectedRecordingDeviceId() const;

    virtual bool initPlayout() = 0;
    virtual bool playoutIsInitialized() const = 0;
    virtual bool startPlayout() = 0;
    virtual bool stopPlayout() = 0;
    virtual bool playing() const = 0;
    virtual bool initRecording() = 0;
    virtual bool recordingIsInitialized() const = 0;
    virtual bool startRecording() = 0;
    virtual bool stopRecording() = 0;
    virtual bool recording() const = 0;

    virtual std::uint32_t playoutSampleRate() const = 0;
    virtual std::uint32_t recordingSampleRate() const = 0;
    virtual std::size_t playoutChannels() const = 0;
    virtual std::size_t recordingChannels() const = 0;

    // The analog microphone volume range; false when the device has no such control.
    virtual bool maxMicrophoneVolume(std::uint32_t& volume) const;
    virtual std::uint16_t playoutDelayMs() const { return 0; }
    virtual std::uint16_t recordingDelayMs() const { return 0; }

  protected:
    // Called after the selection of a direction changed, outside any lock of the base.
    virtual void selectionChanged(AudioDirection direction) { (void)direction; }

    std::shared_ptr<AudioTransport> transport() const;
    void reportError(AudioDirection direction);
    void reportWarning(AudioDirection direction);
    void reportDevicesChanged();

  private:
    bool selectById(AudioDirection direction, const std::string& uniqueId,
                    const std::vector<AudioDeviceInfo>& devices);
    std::shared_ptr<AudioDeviceObserver> observer() const;

    mutable std::mutex mutex_;
    std::weak_ptr<AudioTransport> transport_;
    std::weak_ptr<AudioDeviceObserver> observer_;
    std::optional<std::string> selectedPlayout_;
    std::optional<std::string> selectedRecording_;
};

}  // namespace platform::audio
