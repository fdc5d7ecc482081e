#pragma once

#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AudioDeviceModuleFactory.h"
#include "platform/di/Container.h"

#include <functional>
#include <memory>
#include <vector>

namespace ombrel::ui {

// The sound devices as the screens see them: one device module of the configured
// backend that lists the devices, keeps their volumes and tells of plugging, and new
// modules of the same backend for the streams a screen runs of its own (a
// microphone's level). One shared instance of the container.
class AudioDevices : public std::enable_shared_from_this<AudioDevices> {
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

    // What a plugging changed: the devices of either direction that came or went.
    struct DevicesChange {
        std::vector<platform::audio::AudioDeviceInfo> added;
        std::vector<platform::audio::AudioDeviceInfo> removed;
    };
    using ChangeHandler = std::function<void(const DevicesChange&)>;

    // Called on the main queue after each plugging that added or removed a device,
    // microphones and outputs alike (a headset brings both).
    void setChangeHandler(ChangeHandler handler);
    // The lists now against those of the last call (or of setChangeHandler).
    DevicesChange takeChange();

    const std::shared_ptr<platform::audio::AudioDeviceModule>& module() const { return module_; }
    // A new, initialised module; none when the backend does not answer any more.
    std::shared_ptr<platform::audio::AudioDeviceModule> makeStreamModule() const;

  private:
    class Observer;
    std::vector<platform::audio::AudioDeviceInfo> currentDevices() const;

    std::shared_ptr<platform::audio::AudioDeviceModule> module_;
    ModuleMaker makeStreamModule_;
    std::shared_ptr<Observer> observer_;
    ChangeHandler changeHandler_;
    std::vector<platform::audio::AudioDeviceInfo> knownDevices_;
};

}  // namespace ombrel::ui
