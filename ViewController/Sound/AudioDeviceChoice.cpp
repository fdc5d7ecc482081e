/*
 * Resolves a stored device choice against a fixed list of devices, trying the id, then the name,
 * then the default. The result carries the basis of the match, so a caller can tell a found choice
 * from a fallback.
 */
#include "ViewController/Sound/AudioDeviceChoice.h"

#include <algorithm>
#include <utility>

namespace ombrel::ui {

using platform::audio::AudioDeviceInfo;

AudioDeviceChoice::AudioDeviceChoice(std::vector<AudioDeviceInfo> devices, int defaultIndex)
    : devices_(std::move(devices)), defaultIndex_(defaultIndex) {}

AudioDeviceChoice::Choice AudioDeviceChoice::choose(const Stored& stored) const {
    if (auto device = deviceWithId(stored.uniqueId)) {
        // An id match wins even when another device bears the stored name.
        return Choice{std::move(device), Basis::StoredId};
    }
    if (auto device = deviceNamed(stored.name)) {
        return Choice{std::move(device), Basis::StoredName};
    }
    if (auto device = systemDefault()) {
        return Choice{std::move(device), Basis::SystemDefault};
    }
    return Choice{};
}

std::optional<AudioDeviceInfo> AudioDeviceChoice::deviceWithId(std::string_view uniqueId) const {
    return firstWith(&AudioDeviceInfo::uniqueId, uniqueId);
}

std::optional<AudioDeviceInfo> AudioDeviceChoice::deviceNamed(std::string_view name) const {
    return firstWith(&AudioDeviceInfo::name, name);
}

// The member pointer lets the id and name lookups share one search; the match is exact and the
// first in list order wins.
std::optional<AudioDeviceInfo> AudioDeviceChoice::firstWith(std::string AudioDeviceInfo::*field,
                                                            std::string_view value) const {
    // Nothing stored names no device, not one with an empty name.
    if (value.empty()) {
        return std::nullopt;
    }
    const auto found = std::find_if(devices_.begin(), devices_.end(),
                                    [&](const auto& device) { return device.*field == value; });
    return found != devices_.end() ? std::optional(*found) : std::nullopt;
}

std::optional<AudioDeviceInfo> AudioDeviceChoice::systemDefault() const {
    // With two devices, index 1 gives the second, while -1 and 2 give nothing.
    if (defaultIndex_ < 0 || static_cast<std::size_t>(defaultIndex_) >= devices_.size()) {
        return std::nullopt;
    }
    return devices_[static_cast<std::size_t>(defaultIndex_)];
}

}  // namespace ombrel::ui
