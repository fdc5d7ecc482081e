/*
 * Serves the voice engine's interfaces by forwarding calls to the object that owns the state: the
 * channel registry for playout, reception, RTCP and channel levels, a channel's sender for sending
 * and its codec, the device module for devices and rates, and the transmit mixer for mute,
 * microphone level and the capture processor. Boolean results from these become 0 or -1. Channel
 * -1 stands for the microphone or for the whole playout, depending on the call.
 */
#include "platform/webrtc/VoiceEngineImpl.h"

#include "api/make_ref_counted.h"
#include "platform/webrtc/EngineDeviceList.h"

#include <cstring>
#include <strings.h>

namespace platform::webrtc {
namespace {

// The one codec of this engine. Its packet size is the encoder's 20 ms frame.
CodecInst opusCodec() {
    CodecInst codec;
    codec.pltype = 111;
    std::strcpy(codec.plname, "opus");
    codec.plfreq = 48000;
    // Samples per packet: 48000 Hz times 0.020 s gives 960.
    codec.pacsize = 960;
    codec.channels = 1;
    codec.rate = 32000;
    return codec;
}

// Fails with -1 for an index outside the list or a null name; guid is optional. Both buffers must
// hold 128 bytes.
int copyDevice(const std::vector<audio::AudioDeviceInfo>& devices, int index, char* name,
               char* guid) {
    if (index < 0 || index >= static_cast<int>(devices.size()) || name == nullptr) {
        return -1;
    }
    auto copy = [](const std::string& text, char* out) {
        // A 200-byte text is cut to 127 bytes with the NUL at out[127]; a 5-byte one ends at
        // out[5].
        std::size_t n = std::min<std::size_t>(text.size(), 127);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    };
    copy(devices[std::size_t(index)].name, name);
    if (guid != nullptr) {
        copy(devices[std::size_t(index)].uniqueId, guid);
    }
    return 0;
}

}  // namespace

// The device must not be null, as the device queries dereference it. The mixer shares processing_
// and transport_, so both have to be declared before transmitMixer_: members initialise in
// declaration order, whatever the order here.
VoiceEngineImpl::VoiceEngineImpl(std::shared_ptr<audio::AudioDeviceModule> device)
    : device_(std::move(device)),
      channels_(rtc::make_ref_counted<ChannelRegistry>()),
      transport_(std::make_shared<EngineTransport>()),
      processing_(std::make_shared<AudioProcessingImpl>()),
      transmitMixer_(std::make_shared<TransmitMixerImpl>(processing_, transport_)) {}

int VoiceEngineImpl::StartPlayout(int channel) {
    return channels_->SetPlaying(channel, true) ? 0 : -1;
}

int VoiceEngineImpl::StopPlayout(int channel) {
    return channels_->SetPlaying(channel, false) ? 0 : -1;
}

int VoiceEngineImpl::StartReceive(int channel) {
    return channels_->SetReceiving(channel, true) ? 0 : -1;
}

int VoiceEngineImpl::StopReceive(int channel) {
    return channels_->SetReceiving(channel, false) ? 0 : -1;
}

int VoiceEngineImpl::StartSend(int channel) {
    auto sender = channels_->Sender(channel);
    // A channel without a sender gives -1: the && stops before the call, and the conditional
    // applies to the result of the whole && expression.
    return sender && sender->SetSendActive(true) ? 0 : -1;
}

int VoiceEngineImpl::StopSend(int channel) {
    auto sender = channels_->Sender(channel);
    return sender && sender->SetSendActive(false) ? 0 : -1;
}

int VoiceEngineImpl::NumOfCodecs() {
    return 1;
}

int VoiceEngineImpl::GetCodec(int index, CodecInst& codec) {
    if (index != 0) {
        return -1;
    }
    codec = opusCodec();
    return 0;
}

int VoiceEngineImpl::SetSendCodec(int channel, const CodecInst& codec) {
    auto sender = channels_->Sender(channel);
    return sender && sender->SetSendCodec(codec) ? 0 : -1;
}

int VoiceEngineImpl::GetSendCodec(int channel, CodecInst& codec) {
    auto sender = channels_->Sender(channel);
    return sender && sender->GetSendCodec(codec) ? 0 : -1;
}

int VoiceEngineImpl::GetNumOfRecordingDevices(int& devices) {
    devices = static_cast<int>(EngineDeviceList::Recording(*device_).size());
    return 0;
}

int VoiceEngineImpl::GetNumOfPlayoutDevices(int& devices) {
    devices = static_cast<int>(EngineDeviceList::Playout(*device_).size());
    return 0;
}

int VoiceEngineImpl::GetRecordingDeviceName(int index, char strNameUTF8[128],
                                            char strGuidUTF8[128]) {
    return copyDevice(EngineDeviceList::Recording(*device_), index, strNameUTF8, strGuidUTF8);
}

int VoiceEngineImpl::GetPlayoutDeviceName(int index, char strNameUTF8[128], char strGuidUTF8[128]) {
    return copyDevice(EngineDeviceList::Playout(*device_), index, strNameUTF8, strGuidUTF8);
}

// The stereo channel argument is ignored; selection depends on the index alone.
int VoiceEngineImpl::SetRecordingDevice(int index, StereoChannel) {
    return EngineDeviceList::SelectRecording(*device_, index) ? 0 : -1;
}

int VoiceEngineImpl::SetPlayoutDevice(int index) {
    return EngineDeviceList::SelectPlayout(*device_, index) ? 0 : -1;
}

int VoiceEngineImpl::PlayoutSampleRate(int& samplesPerSec) const {
    samplesPerSec = static_cast<int>(device_->playoutSampleRate());
    return 0;
}

int VoiceEngineImpl::RecordingSampleRate(int& samplesPerSec) const {
    samplesPerSec = static_cast<int>(device_->recordingSampleRate());
    return 0;
}

int VoiceEngineImpl::GetAudioFrame(int channel, int desired_sample_rate_hz, AudioFrame* frame) {
    return channels_->GetAudioFrame(channel, desired_sample_rate_hz, frame);
}

int VoiceEngineImpl::RegisterExternalMediaProcessing(int channel, ProcessingTypes type,
                                                     std::weak_ptr<VoEMediaProcess> processObject) {
    // The capture has one processor slot, in the mixer, and takes channel -1 only; the same type
    // with channel 3 falls through to -1.
    if (type == kRecordingAllChannelsMixed && channel == -1) {
        transmitMixer_->SetProcessor(std::move(processObject));
        return 0;
    }
    if (type == kPlaybackPerChannel) {
        return channels_->SetProcessor(channel, std::move(processObject)) ? 0 : -1;
    }
    return -1;
}

int VoiceEngineImpl::DeRegisterExternalMediaProcessing(int channel, ProcessingTypes type) {
    // An empty weak_ptr replaces the registered processor; for the capture, the mixer's next
    // lock() then yields null and the step is skipped. The type and channel rules are those of
    // registering.
    return RegisterExternalMediaProcessing(channel, type, {});
}

int VoiceEngineImpl::FindChannelFromSsrc(std::uint32_t ssrc, SsrcDirection direction,
                                         int& channel) {
    // Set before the direction check, so a lookup refused there does not leave an old channel
    // number with the caller.
    channel = -1;
    if (direction != kSsrcReceiving) {
        return -1;
    }
    channel = channels_->FindChannel(ssrc);
    return channel == -1 ? -1 : 0;
}

int VoiceEngineImpl::GetRemoteSSRC(int channel, std::uint32_t& ssrc) {
    return channels_->RemoteSsrc(channel, ssrc) ? 0 : -1;
}

int VoiceEngineImpl::SetRTCPStatus(int channel, bool enable) {
    return channels_->SetRtcp(channel, enable) ? 0 : -1;
}

int VoiceEngineImpl::GetRTCPStatus(int channel, bool& enabled) {
    return channels_->Rtcp(channel, enabled) ? 0 : -1;
}

int VoiceEngineImpl::SetInputMute(int channel, bool enable) {
    if (channel != -1) {
        return -1;  // one microphone serves every channel
    }
    // The mixer reads the flag once per captured block, so a change made during a block applies
    // from the next one at the latest.
    transmitMixer_->SetMute(enable);
    return 0;
}

int VoiceEngineImpl::GetInputMute(int channel, bool& enabled) {
    if (channel != -1) {
        return -1;
    }
    enabled = transmitMixer_->Mute();
    return 0;
}

int VoiceEngineImpl::GetSpeechInputLevelFullRange(unsigned int& level) {
    level = transmitMixer_->SpeechInputLevel();
    return 0;
}

int VoiceEngineImpl::GetSpeechOutputLevelFullRange(int channel, unsigned int& level) {
    // The combined level needs no channel lookup, so this branch cannot fail, while an unknown
    // channel below gives -1.
    if (channel == -1) {
        level = channels_->OutputLevelOfAll();
        return 0;
    }
    return channels_->OutputLevel(channel, level) ? 0 : -1;
}

}  // namespace platform::webrtc
