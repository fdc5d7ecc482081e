/*
 * Stores the STUN settings it is given and looks up their host, if there are any.
 */
#include "Media/engine/AudioSettings.h"

AudioSettings::AudioSettings(std::shared_ptr<StunSettings> stunSettings)
    : stunSettings_(std::move(stunSettings)) {}

std::optional<std::string> AudioSettings::stunHost() const {
    if (!stunSettings_) {
        return std::nullopt;
    }
    return stunSettings_->stunHost();
}
