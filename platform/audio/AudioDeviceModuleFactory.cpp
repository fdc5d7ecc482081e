/*
 * Picks and initialises the device module behind a settings value. Unless the virtual device is
 * named, PulseAudio is tried first; a failure there is final when it was asked for by name and
 * falls through to the virtual device otherwise.
 */
#include "platform/audio/AudioDeviceModuleFactory.h"

#include "platform/log/Log.h"

namespace platform::audio {

std::optional<AudioBackend> audioBackendFromName(std::string_view name) {
    if (name == "automatic") {
        return AudioBackend::Automatic;
    }
    if (name == "pulseaudio") {
        return AudioBackend::PulseAudio;
    }
    if (name == "virtual") {
        return AudioBackend::Virtual;
    }
    return std::nullopt;
}

std::shared_ptr<AudioDeviceModule> createAudioDeviceModule(const AudioDeviceSettings& settings,
                                                           Error* error) {
    if (settings.backend != AudioBackend::Virtual) {
        auto pulse = std::make_shared<PulseAudioDevice>(settings.pulseAudio);
        // Kept apart from the caller's `error`, so that in automatic mode a failed attempt leaves
        // it untouched.
        Error pulseError;
        if (pulse->init(&pulseError)) {
            return pulse;
        }
        if (settings.backend == AudioBackend::PulseAudio) {
            setError(error, std::move(pulseError));
            return nullptr;
        }
        log::info("AudioDevice", "No sound server answers; using the virtual audio device");
    }
    auto device = std::make_shared<VirtualAudioDevice>(settings.virtualDevice);
    device->init(nullptr);
    return device;
}

}  // namespace platform::audio
