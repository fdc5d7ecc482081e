/*
 * Puts a default entry in front of the module's devices and undoes that shift by one on selection.
 * With devices A and B and default index 1, the list is "default (B)", A, B, and selecting 2 sets
 * the module's device 1.
 */
#include "platform/webrtc/EngineDeviceList.h"

namespace platform::webrtc {
namespace {

std::vector<audio::AudioDeviceInfo> withDefault(std::vector<audio::AudioDeviceInfo> devices,
                                                int defaultIndex) {
    // No devices means no default entry either, so an empty list stays empty.
    if (devices.empty()) {
        return devices;
    }
    // A default index outside the list falls back to the first device.
    if (defaultIndex < 0 || defaultIndex >= static_cast<int>(devices.size())) {
        defaultIndex = 0;
    }
    audio::AudioDeviceInfo entry{"default (" + devices[std::size_t(defaultIndex)].name + ")", ""};
    devices.insert(devices.begin(), std::move(entry));
    return devices;
}

}  // namespace

std::vector<audio::AudioDeviceInfo> EngineDeviceList::Playout(audio::AudioDeviceModule& device) {
    return withDefault(device.playoutDevices(), device.defaultPlayoutDevice());
}

std::vector<audio::AudioDeviceInfo> EngineDeviceList::Recording(audio::AudioDeviceModule& device) {
    return withDefault(device.recordingDevices(), device.defaultRecordingDevice());
}

bool EngineDeviceList::SelectPlayout(audio::AudioDeviceModule& device, int index) {
    if (index == 0) {
        device.usePlayoutDefaultDevice();
        return true;
    }
    // The sign is tested first, so a negative index returns false before it could become a huge
    // unsigned one.
    return index > 0 && device.setPlayoutDevice(std::size_t(index - 1));
}

bool EngineDeviceList::SelectRecording(audio::AudioDeviceModule& device, int index) {
    if (index == 0) {
        device.useRecordingDefaultDevice();
        return true;
    }
    return index > 0 && device.setRecordingDevice(std::size_t(index - 1));
}

}  // namespace platform::webrtc
