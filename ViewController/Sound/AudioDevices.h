#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AudioDeviceModuleFactory.h"
#include "platform/di/Container.h"

#include <functional>
#include <memory>

namespace ombrel::ui {

// The sound devices as the screens see them: one device module of the configured
// backend that lists the devices, keeps their volumes and tells of plugging, and new
// modules of the same backend for the streams a screen runs of its own (a
// microphone's level). One shared instance of the container.
class AudioDevices {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    using ModuleMaker = std::function<std::shared_ptr<platform::audio::AudioDeviceModule>()>;

    // The virtual device, where no one chose a backend (the app does).
    AudioDevices();

    // The backend of the settings; a PulseAudio asked for but silent gives the
    // virtual device, as the sounds' player falls back to it.
    explicit AudioDevices(platform::audio::AudioDeviceSettings settings);
    // A given module, and where the streams' modules come from (tests).
    AudioDevices(std::shared_ptr<platform::audio::AudioDeviceModule> module,
                 ModuleMaker makeStreamModule);

    const std::shared_ptr<platform::audio::AudioDeviceModule>& module() const { return module_; }
    // A new, initialised module; none when the backend does not answer any more.
    std::shared_ptr<platform::audio::AudioDeviceModule> makeStreamModule() const;

  private:
    std::shared_ptr<platform::audio::AudioDeviceModule> module_;
    ModuleMaker makeStreamModule_;
};

}  // namespace ombrel::ui
