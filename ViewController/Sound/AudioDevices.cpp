#include "ViewController/Sound/AudioDevices.h"

#include "platform/log/Log.h"

namespace ombrel::ui {
namespace {

std::shared_ptr<platform::audio::AudioDeviceModule> moduleOf(
    const platform::audio::AudioDeviceSettings& settings) {
    platform::Error error;
    auto module = platform::audio::createAudioDeviceModule(settings, &error);
    if (!module) {
        platform::log::warning("AudioDevices", "No sound server: " + error.description +
                                                   "; the virtual device stands in");
        auto fallback = settings;
        fallback.backend = platform::audio::AudioBackend::Virtual;
        module = platform::audio::createAudioDeviceModule(fallback, nullptr);
    }
    return module;
}

}  // namespace

AudioDevices::AudioDevices()
    : AudioDevices(
          platform::audio::AudioDeviceSettings{platform::audio::AudioBackend::Virtual, {}, {}}) {}

AudioDevices::AudioDevices(platform::audio::AudioDeviceSettings settings)
    : module_(moduleOf(settings)), makeStreamModule_([settings] {
          return platform::audio::createAudioDeviceModule(settings, nullptr);
      }) {}

AudioDevices::AudioDevices(std::shared_ptr<platform::audio::AudioDeviceModule> module,
                           ModuleMaker makeStreamModule)
    : module_(std::move(module)), makeStreamModule_(std::move(makeStreamModule)) {}

std::shared_ptr<platform::audio::AudioDeviceModule> AudioDevices::makeStreamModule() const {
    return makeStreamModule_ ? makeStreamModule_() : nullptr;
}

}  // namespace ombrel::ui
