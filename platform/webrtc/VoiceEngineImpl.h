/*
 * Gathers six voice-engine interfaces in one object and hands out the parts it works with. A
 * caller starts from the VoiceEngine accessors: those for base, codec, hardware, external media,
 * RTP/RTCP and volume control lead back to this same object, while audio processing is a separate
 * one. The parts are held as counted references, so an accessor that returns a smart pointer lets
 * a caller keep the part beyond the engine, and one that returns a raw pointer does not.
 */
#pragma once

#include "api/scoped_refptr.h"
#include "platform/audio/AudioDeviceModule.h"
#include "platform/webrtc/AudioProcessingImpl.h"
#include "platform/webrtc/ChannelRegistry.h"
#include "platform/webrtc/EngineTransport.h"
#include "platform/webrtc/TransmitMixerImpl.h"
#include "platform/webrtc/VoiceEngine.h"

#include <memory>

namespace platform::webrtc {

// The voice-engine interfaces over the engine's building blocks: channels from the channel
// registry, the transmit path of the transmit mixer, processing switches of the
// audio processing module, hardware of our device module.
class VoiceEngineImpl final : public VoiceEngine,
                              public VoEBase,
                              public VoECodec,
                              public VoEHardware,
                              public VoEExternalMedia,
                              public VoERTP_RTCP,
                              public VoEVolumeControl {
  public:
    // The device is shared with whoever passes it in; explicit keeps a device pointer from turning
    // into an engine by implicit conversion.
    explicit VoiceEngineImpl(std::shared_ptr<audio::AudioDeviceModule> device);

    rtc::scoped_refptr<ChannelRegistry> channels() const { return channels_; }
    std::shared_ptr<EngineTransport> engineTransport() const { return transport_; }

    // VoiceEngine
    VoEBase* base() override { return this; }
    // The same object that audio_processing_module() returns, seen through another interface, so
    // both act on one set of state. The pointer is borrowed and ends with the last owner of
    // processing_.
    VoEAudioProcessing* audio_processing() override { return processing_.get(); }
    VoECodec* codec() override { return this; }
    VoEHardware* hardware() override { return this; }
    VoEExternalMedia* external_media() override { return this; }
    VoERTP_RTCP* rtp_rtcp() override { return this; }
    VoEVolumeControl* volume_control() override { return this; }

    // VoEBase
    int StartPlayout(int channel) override;
    int StopPlayout(int channel) override;
    int StartReceive(int channel) override;
    int StopReceive(int channel) override;
    int StartSend(int channel) override;
    int StopSend(int channel) override;
    TransmitMixer* transmit_mixer() override { return transmitMixer_.get(); }
    AudioProcessing* audio_processing_module() override { return processing_.get(); }
    std::shared_ptr<audio::AudioDeviceModule> audio_device_module() override { return device_; }

    // VoECodec
    int NumOfCodecs() override;
    int GetCodec(int index, CodecInst& codec) override;
    int SetSendCodec(int channel, const CodecInst& codec) override;
    int GetSendCodec(int channel, CodecInst& codec) override;

    // VoEHardware
    int GetNumOfRecordingDevices(int& devices) override;
    int GetNumOfPlayoutDevices(int& devices) override;
    // The array bounds bind nobody: the language passes plain char pointers, so the caller itself
    // must supply 128 bytes for each buffer.
    int GetRecordingDeviceName(int index, char strNameUTF8[128], char strGuidUTF8[128]) override;
    int GetPlayoutDeviceName(int index, char strNameUTF8[128], char strGuidUTF8[128]) override;
    int SetRecordingDevice(int index, StereoChannel recordingChannel) override;
    int SetPlayoutDevice(int index) override;
    int PlayoutSampleRate(int& samplesPerSec) const override;
    int RecordingSampleRate(int& samplesPerSec) const override;

    // VoEExternalMedia
    int GetAudioFrame(int channel, int desired_sample_rate_hz, AudioFrame* frame) override;
    // Passing a weak_ptr does not by itself keep the processor alive; its owner must hold it for
    // as long as it should run.
    int RegisterExternalMediaProcessing(int channel, ProcessingTypes type,
                                        std::weak_ptr<VoEMediaProcess> processObject) override;
    int DeRegisterExternalMediaProcessing(int channel, ProcessingTypes type) override;

    // VoERTP_RTCP
    int FindChannelFromSsrc(std::uint32_t ssrc, SsrcDirection direction, int& channel) override;
    int GetRemoteSSRC(int channel, std::uint32_t& ssrc) override;
    int SetRTCPStatus(int channel, bool enable) override;
    int GetRTCPStatus(int channel, bool& enabled) override;

    // VoEVolumeControl
    int SetInputMute(int channel, bool enable) override;
    int GetInputMute(int channel, bool& enabled) override;
    int GetSpeechInputLevelFullRange(unsigned int& level) override;
    int GetSpeechOutputLevelFullRange(int channel, unsigned int& level) override;

  private:
    // Members are destroyed in reverse order, so the transmit mixer's reference goes first and the
    // device's last. Reordering these lines changes both construction and teardown.
    std::shared_ptr<audio::AudioDeviceModule> device_;
    rtc::scoped_refptr<ChannelRegistry> channels_;
    std::shared_ptr<EngineTransport> transport_;
    std::shared_ptr<AudioProcessingImpl> processing_;
    std::shared_ptr<TransmitMixerImpl> transmitMixer_;
};

}  // namespace platform::webrtc
