#pragma once

#include "platform/audio/AudioDeviceModule.h"

#include <vector>

namespace platform::webrtc {

// The engine's view of a device module's lists: entry 0 is the system default
// ("default (" + its name + ")", no unique id), then every device in the module's
// order. Selecting 0 follows the system default.
class EngineDeviceList {
  public:
    static std::vector<audio::AudioDeviceInfo> Playout(audio::AudioDeviceModule& device);
    static std::vector<audio::AudioDeviceInfo> Recording(audio::AudioDeviceModule& device);
    static bool SelectPlayout(audio::AudioDeviceModule& device, int index);
    static bool SelectRecording(audio::AudioDeviceModule& device, int index);
};

}  // namespace platform::webrtc
