#include "platform/audio/AudioDeviceModule.h"

#include <algorithm>

namespace platform::audio {

void AudioDeviceModule::registerAudioCallback(std::weak_ptr<AudioTransport> transport) {
    std::lock_guard lock(mutex_);
    transport_ = std::move(transport);
}

void AudioDeviceModule::registerEventObserver(std::weak_ptr<AudioDeviceObserver> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

bool AudioDeviceModule::setPlayoutDevice(std::size_t index) {
    auto devices = playoutDevices();
    if (index >= devices.size()) {
        return false;
    }
    return selectById(AudioDirection::Playout, devices[index].uniqueId, devices);
}

bool AudioDeviceModule::setPlayoutDeviceById(const std::string& uniqueId) {
    return selectById(AudioDirection::Playout, uniqueId, playoutDevices());
}

void AudioDeviceModule::usePlayoutDefaultDevice() {
    {
        std::lock_guard lock(mutex_);
        selectedPlayout_.reset();
    }
    selectionChanged(AudioDirection::Playout);
}

std::optional<std::string> AudioDeviceModule::selectedPlayoutDeviceId() const {
    std::lock_guard lock(mutex_);
    return selectedPlayout_;
}

bool AudioDeviceModule::setRecordingDevice(std::size_t index) {
    auto devices = recordingDevices();
    if (index >= devices.size()) {
        return false;
    }
    return selectById(AudioDirection::Recording, devices[index].uniqueId, devices);
}

bool AudioDeviceModule::setRecordingDeviceById(const std::string& uniqueId) {
    return selectById(AudioDirection::Recording, uniqueId, recordingDevices());
}

void AudioDeviceModule::useRecordingDefaultDevice() {
    {
        std::lock_guard lock(mutex_);
        selectedRecording_.reset();
    }
    selectionChanged(AudioDirection::Recording);
}

std::optional<std::string> AudioDeviceModule::selectedRecordingDeviceId() const {
    std::lock_guard lock(mutex_);
    return selectedRecording_;
}

bool AudioDeviceModule::maxMicrophoneVolume(std::uint32_t& volume) const {
    volume = 0;
    return false;
}

bool AudioDeviceModule::selectById(AudioDirection direction, const std::string& uniqueId,
                                   const std::vector<AudioDeviceInfo>& devices) {
    bool known = std::any_of(devices.begin(), devices.end(),
                             [&](const AudioDeviceInfo& d) { return d.uniqueId == uniqueId; });
    if (!known) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        (direction == AudioDirection::Playout ? selectedPlayout_ : selectedRecording_) = uniqueId;
    }
    selectionChanged(direction);
    return true;
}

std::shared_ptr<AudioTransport> AudioDeviceModule::transport() const {
    std::lock_guard lock(mutex_);
    return transport_.lock();
}

std::shared_ptr<AudioDeviceObserver> AudioDeviceModule::observer() const {
    std::lock_guard lock(mutex_);
    return observer_.lock();
}

void AudioDeviceModule::reportError(AudioDirection direction) {
    if (auto o = observer()) {
        o->onErrorIsReported(direction);
    }
}

void AudioDeviceModule::reportWarning(AudioDirection direction) {
    if (auto o = observer()) {
        o->onWarningIsReported(direction);
    }
}

void AudioDeviceModule::reportDevicesChanged() {
    if (auto o = observer()) {
        o->onDevicesChanged();
    }
}

}  // namespace platform::audio
