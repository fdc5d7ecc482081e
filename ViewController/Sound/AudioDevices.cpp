/*
 * Keeps one merged list of recording and playout devices and finds what a plugging changed by
 * comparing it with a stored snapshot. The module's notice passes through an observer to the main
 * queue, where a job takes the difference, moves the snapshot on and calls the handler if
 * something came or went. Setting a handler takes a fresh snapshot, so differences count from that
 * moment. The snapshot and the handler have no lock, so calls that touch them belong on the main
 * thread.
 */
#include "ViewController/Sound/AudioDevices.h"

#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"

#include <algorithm>

namespace ombrel::ui {
namespace {

// The fallback copies the settings and changes just the backend. Its result can be null too, so
// currentDevices and setChangeHandler test module_ before using it.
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

// Hands the module's news, from its thread, to the main queue.
class AudioDevices::Observer final : public platform::audio::AudioDeviceObserver {
  public:
    explicit Observer(std::function<void()> changed) : changed_(std::move(changed)) {}
    void onErrorIsReported(platform::audio::AudioDirection) override {}
    void onWarningIsReported(platform::audio::AudioDirection) override {}
    void onDevicesChanged() override { platform::MainQueue::main()->post(changed_); }

  private:
    std::function<void()> changed_;
};

AudioDevices::AudioDevices()
    : AudioDevices(
          platform::audio::AudioDeviceSettings{platform::audio::AudioBackend::Virtual, {}, {}}) {}

// The stream maker keeps the settings as given, without the fallback of moduleOf: module_ can be
// the virtual device while makeStreamModule gives null.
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

namespace ombrel::ui {

std::vector<platform::audio::AudioDeviceInfo> AudioDevices::currentDevices() const {
    std::vector<platform::audio::AudioDeviceInfo> devices;
    if (module_) {
        devices = module_->recordingDevices();
        for (auto& device : module_->playoutDevices()) {
            devices.push_back(std::move(device));
        }
    }
    return devices;
}

// With A and B known and B and C present now, C is added and A removed. A device whose compared
// fields changed counts as both. The snapshot moves on, so a second call without a plugging
// between gives two empty lists.
AudioDevices::DevicesChange AudioDevices::takeChange() {
    auto now = currentDevices();
    DevicesChange change;
    auto missingIn = [](const std::vector<platform::audio::AudioDeviceInfo>& list,
                        const platform::audio::AudioDeviceInfo& device) {
        return std::find(list.begin(), list.end(), device) == list.end();
    };
    for (const auto& device : now) {
        if (missingIn(knownDevices_, device)) {
            change.added.push_back(device);
        }
    }
    for (const auto& device : knownDevices_) {
        if (missingIn(now, device)) {
            change.removed.push_back(device);
        }
    }
    knownDevices_ = std::move(now);
    return change;
}

void AudioDevices::setChangeHandler(ChangeHandler handler) {
    changeHandler_ = std::move(handler);
    knownDevices_ = currentDevices();
    // The observer is registered once; a later call just replaces the handler, which the queued
    // job reads when it runs. The object must already be owned by a shared_ptr, or the weak
    // pointer below is empty and the handler is not called.
    if (!module_ || observer_) {
        return;
    }
    // A job queued before this object went finds it gone.
    std::weak_ptr<AudioDevices> self = weak_from_this();
    observer_ = std::make_shared<Observer>([self] {
        auto devices = self.lock();
        if (!devices || !devices->changeHandler_) {
            return;
        }
        // When several notices are queued for one plugging, the first job takes the whole
        // difference and the others find nothing to tell.
        DevicesChange change = devices->takeChange();
        if (!change.added.empty() || !change.removed.empty()) {
            devices->changeHandler_(change);
        }
    });
    module_->registerEventObserver(observer_);
}

}  // namespace ombrel::ui
