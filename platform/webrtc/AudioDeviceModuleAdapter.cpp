/*
 * Translates the engine's calls into calls on the shared application device, turning success flags
 * into 0 or -1. Device counts, names and selections go through EngineDeviceList, so an index is an
 * index into that list and not into the device's own. The engine's audio callback goes to the
 * transport, not to the device. Apart from its two shared pointers the adapter keeps no state, so
 * queries such as Playing report what the device says at that moment, whoever started or stopped
 * it.
 */
#include "platform/webrtc/AudioDeviceModuleAdapter.h"

#include "platform/webrtc/EngineDeviceList.h"

#include <cstring>

namespace platform::webrtc {
namespace {

// Cuts the text to size - 1 bytes and ends it with a zero byte: "Headset" into 5 bytes gives
// "Head". size must be at least 1, since size - 1 would wrap around at 0.
void copyName(const std::string& text, char* out, std::size_t size) {
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// An index past the end returns -1 and leaves both buffers untouched: with two devices, index 2
// fails. guid may be null when the caller wants no identifier; name may not.
int32_t deviceName(const std::vector<audio::AudioDeviceInfo>& devices, uint16_t index, char* name,
                   char* guid) {
    if (index >= devices.size()) {
        return -1;
    }
    copyName(devices[index].name, name, ::webrtc::kAdmMaxDeviceNameSize);
    if (guid != nullptr) {
        copyName(devices[index].uniqueId, guid, ::webrtc::kAdmMaxGuidSize);
    }
    return 0;
}

}  // namespace

AudioDeviceModuleAdapter::AudioDeviceModuleAdapter(std::shared_ptr<audio::AudioDeviceModule> device,
                                                   std::shared_ptr<EngineTransport> transport)
    : device_(std::move(device)), transport_(std::move(transport)) {}

int32_t AudioDeviceModuleAdapter::ActiveAudioLayer(AudioLayer* audioLayer) const {
    *audioLayer = kPlatformDefaultAudio;
    return 0;
}

int32_t AudioDeviceModuleAdapter::RegisterAudioCallback(::webrtc::AudioTransport* audioCallback) {
    transport_->Register(audioCallback);
    return 0;
}

int32_t AudioDeviceModuleAdapter::Init() {
    return device_->init(nullptr) ? 0 : -1;
}

// Both directions are stopped and their results ignored, so a failed stop is not reported and the
// engine gets 0. No call here shuts the device down as a whole.
int32_t AudioDeviceModuleAdapter::Terminate() {
    // The device belongs to the application, which may hand it to the next factory.
    device_->stopPlayout();
    device_->stopRecording();
    return 0;
}

bool AudioDeviceModuleAdapter::Initialized() const {
    return device_->initialized();
}

// The list is asked for anew on each call, so an index taken from an earlier count may have gone
// stale; deviceName checks it again.
int16_t AudioDeviceModuleAdapter::PlayoutDevices() {
    return static_cast<int16_t>(EngineDeviceList::Playout(*device_).size());
}

int16_t AudioDeviceModuleAdapter::RecordingDevices() {
    return static_cast<int16_t>(EngineDeviceList::Recording(*device_).size());
}

int32_t AudioDeviceModuleAdapter::PlayoutDeviceName(uint16_t index, char* name, char* guid) {
    return deviceName(EngineDeviceList::Playout(*device_), index, name, guid);
}

int32_t AudioDeviceModuleAdapter::RecordingDeviceName(uint16_t index, char* name, char* guid) {
    return deviceName(EngineDeviceList::Recording(*device_), index, name, guid);
}

int32_t AudioDeviceModuleAdapter::SetPlayoutDevice(uint16_t index) {
    return EngineDeviceList::SelectPlayout(*device_, index) ? 0 : -1;
}

// The WindowsDeviceType argument is ignored: this overload selects entry 0, just as the index
// overload does for 0.
int32_t AudioDeviceModuleAdapter::SetPlayoutDevice(WindowsDeviceType) {
    return EngineDeviceList::SelectPlayout(*device_, 0) ? 0 : -1;
}

int32_t AudioDeviceModuleAdapter::SetRecordingDevice(uint16_t index) {
    return EngineDeviceList::SelectRecording(*device_, index) ? 0 : -1;
}

int32_t AudioDeviceModuleAdapter::SetRecordingDevice(WindowsDeviceType) {
    return EngineDeviceList::SelectRecording(*device_, 0) ? 0 : -1;
}

// Looks at the device's own list, not at the one from EngineDeviceList that PlayoutDevices counts.
int32_t AudioDeviceModuleAdapter::PlayoutIsAvailable(bool* available) {
    *available = !device_->playoutDevices().empty();
    return 0;
}

int32_t AudioDeviceModuleAdapter::InitPlayout() {
    return device_->initPlayout() ? 0 : -1;
}

bool AudioDeviceModuleAdapter::PlayoutIsInitialized() const {
    return device_->playoutIsInitialized();
}

int32_t AudioDeviceModuleAdapter::RecordingIsAvailable(bool* available) {
    *available = !device_->recordingDevices().empty();
    return 0;
}

int32_t AudioDeviceModuleAdapter::InitRecording() {
    return device_->initRecording() ? 0 : -1;
}

bool AudioDeviceModuleAdapter::RecordingIsInitialized() const {
    return device_->recordingIsInitialized();
}

int32_t AudioDeviceModuleAdapter::StartPlayout() {
    return device_->startPlayout() ? 0 : -1;
}

int32_t AudioDeviceModuleAdapter::StopPlayout() {
    return device_->stopPlayout() ? 0 : -1;
}

bool AudioDeviceModuleAdapter::Playing() const {
    return device_->playing();
}

int32_t AudioDeviceModuleAdapter::StartRecording() {
    return device_->startRecording() ? 0 : -1;
}

int32_t AudioDeviceModuleAdapter::StopRecording() {
    return device_->stopRecording() ? 0 : -1;
}

bool AudioDeviceModuleAdapter::Recording() const {
    return device_->recording();
}

int32_t AudioDeviceModuleAdapter::SpeakerVolumeIsAvailable(bool* available) {
    *available = false;
    return 0;
}

// The maximum itself is discarded; whether the device can report one is the answer.
int32_t AudioDeviceModuleAdapter::MicrophoneVolumeIsAvailable(bool* available) {
    std::uint32_t volume = 0;
    *available = device_->maxMicrophoneVolume(volume);
    return 0;
}

int32_t AudioDeviceModuleAdapter::MaxMicrophoneVolume(uint32_t* maxVolume) const {
    return device_->maxMicrophoneVolume(*maxVolume) ? 0 : -1;
}

// The lower bound is fixed at 0, so the device is asked only for the maximum.
int32_t AudioDeviceModuleAdapter::MinMicrophoneVolume(uint32_t* minVolume) const {
    *minVolume = 0;
    return 0;
}

int32_t AudioDeviceModuleAdapter::SpeakerMuteIsAvailable(bool* available) {
    *available = false;
    return 0;
}

int32_t AudioDeviceModuleAdapter::MicrophoneMuteIsAvailable(bool* available) {
    *available = false;
    return 0;
}

int32_t AudioDeviceModuleAdapter::StereoPlayoutIsAvailable(bool* available) const {
    *available = device_->playoutChannels() == 2;
    return 0;
}

// Changes nothing on the device: it succeeds only if the request matches the present layout. With
// two playout channels, true gives 0 and false gives -1; with one channel, the reverse.
int32_t AudioDeviceModuleAdapter::SetStereoPlayout(bool enable) {
    return enable == (device_->playoutChannels() == 2) ? 0 : -1;
}

int32_t AudioDeviceModuleAdapter::StereoPlayout(bool* enabled) const {
    *enabled = device_->playoutChannels() == 2;
    return 0;
}

int32_t AudioDeviceModuleAdapter::StereoRecordingIsAvailable(bool* available) const {
    *available = device_->recordingChannels() == 2;
    return 0;
}

// The same rule as in SetStereoPlayout, judged by the recording channels, which may differ from
// the playout ones.
int32_t AudioDeviceModuleAdapter::SetStereoRecording(bool enable) {
    return enable == (device_->recordingChannels() == 2) ? 0 : -1;
}

int32_t AudioDeviceModuleAdapter::StereoRecording(bool* enabled) const {
    *enabled = device_->recordingChannels() == 2;
    return 0;
}

int32_t AudioDeviceModuleAdapter::PlayoutDelay(uint16_t* delayMS) const {
    *delayMS = device_->playoutDelayMs();
    return 0;
}

}  // namespace platform::webrtc
