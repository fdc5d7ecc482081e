#pragma once

#include "Media/engine/AudioSettings.h"
#include "core/services/AudioServiceSettings.h"
#include "core/services/MessagingService.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>

// Holds the one set of audio settings of the process, made with the default STUN
// server when the service is set up; every conference's media starts with them.
class AudioService : public MessagingService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<AudioService>& in) {
        in.inherit<MessagingService>();
        in.property("audioServiceSettings", &AudioService::audioServiceSettings);
    }

    void awakeFromContainer();

    const std::shared_ptr<AudioSettings>& currentSettings() const { return currentSettings_; }
    void setCurrentSettings(std::shared_ptr<AudioSettings> settings) {
        currentSettings_ = std::move(settings);
    }

    // Kept for the screens; nothing in the client sets or reads them.
    const std::optional<KTGUID>& captureDeviceId() const { return captureDeviceId_; }
    void setCaptureDeviceId(std::optional<KTGUID> id) { captureDeviceId_ = id; }
    const std::optional<KTGUID>& renderCaptureDeviceId() const { return renderCaptureDeviceId_; }
    void setRenderCaptureDeviceId(std::optional<KTGUID> id) { renderCaptureDeviceId_ = id; }

    std::shared_ptr<AudioServiceSettings> audioServiceSettings;

  private:
    std::shared_ptr<AudioSettings> currentSettings_;
    std::optional<KTGUID> captureDeviceId_;
    std::optional<KTGUID> renderCaptureDeviceId_;
};
