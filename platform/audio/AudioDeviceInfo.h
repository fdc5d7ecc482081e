#pragma once

#include <string>

namespace platform::audio {

// One capture or playout device as the sound system names it. `uniqueId` stays
// the same across runs and re-plugging, so a stored choice can find the device
// again; `name` is for people.
struct AudioDeviceInfo {
    std::string name;
    std::string uniqueId;

    bool operator==(const AudioDeviceInfo&) const = default;
};

}  // namespace platform::audio
