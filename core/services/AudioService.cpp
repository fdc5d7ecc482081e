#include "core/services/AudioService.h"

void AudioService::awakeFromContainer() {
    const AudioServiceSettings stun =
        audioServiceSettings ? *audioServiceSettings : AudioServiceSettings{};
    // The switches and the codec complexity keep AudioSettings' defaults: noise
    // suppression, echo control and typing detection on, gain control off, 7, device 0.
    currentSettings_ = std::make_shared<AudioSettings>(
        std::make_shared<StunSettings>(stun.stunHost, stun.stunPort));
}
