#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/PulseAudioDevice.h"
#include "platform/audio/VirtualAudioDevice.h"

#include <memory>
#include <optional>
#include <string_view>

namespace platform::audio {

enum class AudioBackend { Automatic, PulseAudio, Virtual };

// "automatic", "pulseaudio" or "virtual", as a settings file spells them.
std::optional<AudioBackend> audioBackendFromName(std::string_view name);

struct AudioDeviceSettings {
    // Automatic takes PulseAudio when a server answers, the virtual device otherwise.
    AudioBackend backend = AudioBackend::Automatic;
    PulseAudioSettings pulseAudio;
    VirtualAudioDeviceSettings virtualDevice;
};

// Makes the device module of the chosen backend, initialised. Null, with an error,
// only when PulseAudio was asked for explicitly and does not answer.
std::shared_ptr<AudioDeviceModule> createAudioDeviceModule(const AudioDeviceSettings& settings,
                                                           Error* error);

}  // namespace platform::audio
