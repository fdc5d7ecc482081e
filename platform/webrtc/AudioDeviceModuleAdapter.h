/*
 * Declares the engine-facing wrapper around one application device and the transport that receives
 * the engine's callback. Calls that need the device are defined out of line and forwarded; the
 * inline ones give a fixed answer without touching it. Speaker volume, mutes and built-in effects
 * are reported as unavailable and their setters fail with -1, so the engine has to manage without
 * them.
 */
#pragma once

#include "modules/audio_device/include/audio_device.h"
#include "platform/audio/AudioDeviceModule.h"
#include "platform/webrtc/EngineTransport.h"

#include <memory>

namespace platform::webrtc {

// Our device module as the engine's: the engine starts and stops playout and
// recording as its streams come and go. The transport it registers does not reach
// the device: the voice engine's transmit mixer feeds it, and the device's own
// transport (the application's audio manager) is registered with the device itself.
class AudioDeviceModuleAdapter : public ::webrtc::AudioDeviceModule {
  public:
    // Neither pointer may be null, since later calls use them without a check. Construction starts
    // and initializes nothing.
    AudioDeviceModuleAdapter(std::shared_ptr<audio::AudioDeviceModule> device,
                             std::shared_ptr<EngineTransport> transport);

    int32_t ActiveAudioLayer(AudioLayer* audioLayer) const override;
    int32_t RegisterAudioCallback(::webrtc::AudioTransport* audioCallback) override;
    int32_t Init() override;
    int32_t Terminate() override;
    bool Initialized() const override;
    int16_t PlayoutDevices() override;
    int16_t RecordingDevices() override;
    // The array bounds do not bind the compiler, as these parameters decay to pointers. The caller
    // must still provide buffers of these sizes, because the copy uses them as its limits.
    int32_t PlayoutDeviceName(uint16_t index, char name[::webrtc::kAdmMaxDeviceNameSize],
                              char guid[::webrtc::kAdmMaxGuidSize]) override;
    int32_t RecordingDeviceName(uint16_t index, char name[::webrtc::kAdmMaxDeviceNameSize],
                                char guid[::webrtc::kAdmMaxGuidSize]) override;
    int32_t SetPlayoutDevice(uint16_t index) override;
    int32_t SetPlayoutDevice(WindowsDeviceType device) override;
    int32_t SetRecordingDevice(uint16_t index) override;
    int32_t SetRecordingDevice(WindowsDeviceType device) override;
    int32_t PlayoutIsAvailable(bool* available) override;
    int32_t InitPlayout() override;
    bool PlayoutIsInitialized() const override;
    int32_t RecordingIsAvailable(bool* available) override;
    int32_t InitRecording() override;
    bool RecordingIsInitialized() const override;
    int32_t StartPlayout() override;
    int32_t StopPlayout() override;
    bool Playing() const override;
    int32_t StartRecording() override;
    int32_t StopRecording() override;
    bool Recording() const override;
    // The speaker and microphone set-up calls succeed without doing work, so an engine that runs
    // them before streaming can carry on.
    int32_t InitSpeaker() override { return 0; }
    bool SpeakerIsInitialized() const override { return true; }
    int32_t InitMicrophone() override { return 0; }
    bool MicrophoneIsInitialized() const override { return true; }
    int32_t SpeakerVolumeIsAvailable(bool* available) override;
    // The failures agree with SpeakerVolumeIsAvailable, which reports false. The pointer arguments
    // stay unwritten, so a caller must look at the result first.
    int32_t SetSpeakerVolume(uint32_t) override { return -1; }
    int32_t SpeakerVolume(uint32_t*) const override { return -1; }
    int32_t MaxSpeakerVolume(uint32_t*) const override { return -1; }
    int32_t MinSpeakerVolume(uint32_t*) const override { return -1; }
    int32_t MicrophoneVolumeIsAvailable(bool* available) override;
    int32_t SetMicrophoneVolume(uint32_t) override { return -1; }
    int32_t MicrophoneVolume(uint32_t*) const override { return -1; }
    int32_t MaxMicrophoneVolume(uint32_t* maxVolume) const override;
    int32_t MinMicrophoneVolume(uint32_t* minVolume) const override;
    int32_t SpeakerMuteIsAvailable(bool* available) override;
    int32_t SetSpeakerMute(bool) override { return -1; }
    int32_t SpeakerMute(bool*) const override { return -1; }
    int32_t MicrophoneMuteIsAvailable(bool* available) override;
    int32_t SetMicrophoneMute(bool) override { return -1; }
    int32_t MicrophoneMute(bool*) const override { return -1; }
    int32_t StereoPlayoutIsAvailable(bool* available) const override;
    int32_t SetStereoPlayout(bool enable) override;
    int32_t StereoPlayout(bool* enabled) const override;
    int32_t StereoRecordingIsAvailable(bool* available) const override;
    int32_t SetStereoRecording(bool enable) override;
    int32_t StereoRecording(bool* enabled) const override;
    int32_t PlayoutDelay(uint16_t* delayMS) const override;
    // False tells the engine that the device brings no echo, gain or noise processing of its own.
    // The Enable calls fail whatever their argument, so even switching an effect off returns -1.
    bool BuiltInAECIsAvailable() const override { return false; }
    bool BuiltInAGCIsAvailable() const override { return false; }
    bool BuiltInNSIsAvailable() const override { return false; }
    int32_t EnableBuiltInAEC(bool) override { return -1; }
    int32_t EnableBuiltInAGC(bool) override { return -1; }
    int32_t EnableBuiltInNS(bool) override { return -1; }

  protected:
    // Protected because the engine's interface is reference counted: holders release it and do not
    // delete it. AddRef and Release are not implemented here, so an instance needs a derived class
    // that counts.
    ~AudioDeviceModuleAdapter() override = default;

  private:
    // Shared ownership lets the device outlive this adapter.
    std::shared_ptr<audio::AudioDeviceModule> device_;
    std::shared_ptr<EngineTransport> transport_;
};

}  // namespace platform::webrtc
