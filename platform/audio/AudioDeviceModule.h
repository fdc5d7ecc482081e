#pragma once

#include "platform/audio/AudioDeviceInfo.h"
#include "platform/audio/AudioDeviceObserver.h"
#include "platform/audio/AudioStreamThread.h"
#include "platform/audio/AudioTransport.h"
#include "platform/error/Error.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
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
//
// The module runs the streams: it starts and stops their threads and, every 10 ms,
// pulls the block to play from the transport or hands it the captured one, in one
// buffer per stream made when the stream starts, so that nothing is allocated on
// the audio threads. A backend only opens and closes its streams and moves the
// bytes of one block. Backends stop both streams in their destructor, before their
// own members go.
class AudioDeviceModule {
  public:
    static constexpr std::uint32_t kBlockMs = 10;

    // What the streams carry: 16-bit interleaved samples, one rate for both.
    struct StreamFormat {
        std::uint32_t sampleRate;
        std::size_t recordingChannels;
        std::size_t playoutChannels;
    };

    explicit AudioDeviceModule(StreamFormat format) : format_(format) {}
    virtual ~AudioDeviceModule() = default;
    AudioDeviceModule(const AudioDeviceModule&) = delete;
    AudioDeviceModule& operator=(const AudioDeviceModule&) = delete;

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

    // A stream starts once initialised (which needs an initialised module); a stop
    // ends the initialisation too.
    bool initPlayout() { return initStream(playout_); }
    bool playoutIsInitialized() const { return playout_.initialized.load(); }
    bool startPlayout() { return startStream(AudioDirection::Playout); }
    bool stopPlayout() { return stopStream(AudioDirection::Playout); }
    bool playing() const { return playout_.thread.running(); }
    bool initRecording() { return initStream(recording_); }
    bool recordingIsInitialized() const { return recording_.initialized.load(); }
    bool startRecording() { return startStream(AudioDirection::Recording); }
    bool stopRecording() { return stopStream(AudioDirection::Recording); }
    bool recording() const { return recording_.thread.running(); }

    std::uint32_t playoutSampleRate() const { return format_.sampleRate; }
    std::uint32_t recordingSampleRate() const { return format_.sampleRate; }
    std::size_t playoutChannels() const { return format_.playoutChannels; }
    std::size_t recordingChannels() const { return format_.recordingChannels; }

    // The analog microphone volume range; false when the device has no such control.
    virtual bool maxMicrophoneVolume(std::uint32_t& volume) const;

    // The input volume of a recording device by unique id, 0 to 1. False, with the
    // reason, for a device that is not there or has no volume control.
    virtual bool recordingVolume(const std::string& uniqueId, float& volume, Error* error);
    // Sets it, the value kept within 0 to 1; false as above or when it is refused.
    virtual bool setRecordingVolume(const std::string& uniqueId, float volume, Error* error);
    virtual std::uint16_t playoutDelayMs() const { return 0; }
    virtual std::uint16_t recordingDelayMs() const { return 0; }

  protected:
    // A volume within 0 to 1; what is no number counts as 0.
    static float clampVolume(float volume) {
        return volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    }

    // Called after the selection of a direction changed, outside any lock of the base.
    virtual void selectionChanged(AudioDirection direction) { (void)direction; }

    // Opens the stream of `direction` before its thread starts (true when it is
    // open already), and closes it once the thread has ended; under the module's
    // control lock.
    virtual bool openStream(AudioDirection direction) = 0;
    virtual void closeStream(AudioDirection direction) = 0;
    // On the stream's thread: fill one captured block, or play one; false ends the
    // stream (the backend has reported why).
    virtual bool readRecordedBlock(std::span<std::int16_t> block) = 0;
    virtual bool writePlayoutBlock(std::span<const std::int16_t> block) = 0;
    // On the stream's thread, after each block went through the transport: where a
    // device that no blocking read or write paces keeps its clock.
    virtual void blockMoved(AudioDirection direction) { (void)direction; }

    std::shared_ptr<AudioTransport> transport() const;
    void reportError(AudioDirection direction);
    void reportWarning(AudioDirection direction);
    void reportDevicesChanged();

  private:
    struct Stream {
        AudioStreamThread thread;
        std::atomic<bool> initialized{false};
        // One block, sized when the stream starts and then only touched by its thread.
        std::vector<std::int16_t> block;
        std::size_t frames = 0;
        std::size_t channels = 0;
        std::uint32_t sampleRate = 0;
    };

    Stream& stream(AudioDirection direction) {
        return direction == AudioDirection::Playout ? playout_ : recording_;
    }
    bool initStream(Stream& stream);
    bool startStream(AudioDirection direction);
    bool stopStream(AudioDirection direction);
    bool playOneBlock();
    bool recordOneBlock();

    bool selectById(AudioDirection direction, const std::string& uniqueId,
                    const std::vector<AudioDeviceInfo>& devices);
    std::shared_ptr<AudioDeviceObserver> observer() const;

    const StreamFormat format_;
    mutable std::mutex mutex_;
    std::weak_ptr<AudioTransport> transport_;
    std::weak_ptr<AudioDeviceObserver> observer_;
    std::optional<std::string> selectedPlayout_;
    std::optional<std::string> selectedRecording_;

    std::mutex controlMutex_;  // serialises start and stop of the streams
    Stream playout_;
    Stream recording_;
};

}  // namespace platform::audio
