#pragma once

#include "core/services/Manifest.h"
#include "core/services/ManifestSettings.h"
#include "core/services/MessagingService.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/runloop/SerialQueue.h"
#include "toolkit/KTEventBusDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KTEventBus;

// The version manifest: fetched before every log-in, it says whether this build may
// still log in and hands the screens the current version, the store address, the
// network-quality thresholds, the referral programme and the external networks.
//
// The fetch runs on the log-in handler's queue while the screens read on the main
// thread, so every field is guarded by one lock. Every getter but getAppStoreURL
// answers nothing until a manifest has been read.
class ManifestService : public MessagingService,
                        public KTEventBusDelegate,
                        public std::enable_shared_from_this<ManifestService> {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<ManifestService>& in) {
        in.inherit<MessagingService>();
        in.property("settings", &ManifestService::settings);
    }

    ManifestService() = default;
    ~ManifestService() override;

    // Fetches and reads the manifest on the calling thread (blocking it for up to
    // the fetch time-out), then answers whether this build may log in. A failed
    // fetch, or a document that is refused, leaves the last manifest of the run in
    // force, or allows the log-in when there was none.
    bool checkManifestVersion();
    bool compareCurrentVersionWithMinimal() const;
    // The version of this build that the comparison uses.
    std::string buildVersion() const { return currentSettings().buildVersion; }

    std::optional<std::string> referralUrl() const;
    bool referralIsActivated() const;
    std::optional<std::string> minimalVersion() const;
    std::optional<std::string> currentVersion() const;
    std::optional<std::string> getAppStoreURL() const;
    // The referral image's bytes, once downloaded.
    std::optional<std::string> referralImage() const;
    std::optional<std::map<std::string, bool>> networks() const;
    std::optional<std::vector<double>> pingLevels() const;
    std::optional<std::vector<double>> packetLostLevels() const;

    // Reads a manifest document; false (and nothing changes) when it is refused.
    bool parseManifestData(const std::string& bytes);
    // Starts the referral image's download off the main thread, unless an image was
    // already loaded in this run or one is on its way. The image is stored, and the
    // listener told, on the main thread.
    void downloadReferralImage(const std::string& address);
    void setReferralImageListener(std::function<void()> listener);

    // Forgets the manifest, so the getters answer nothing until the next fetch.
    void cleanManifest();
    // Clears the manifest when the main connection closes; nothing registers it.
    void registerForConnectionEvents(const std::shared_ptr<KTEventBus>& bus);
    void unregisterForConnectionEvents();
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    std::shared_ptr<ManifestSettings> settings;

  private:
    enum class ImageState { None, Downloading, Loaded };

    const ManifestSettings& currentSettings() const;
    void storeReferralImage(std::optional<std::string> bytes);

    mutable std::mutex mutex_;
    bool loaded_ = false;
    Manifest manifest_;
    std::optional<std::vector<double>> pingLevels_;
    std::optional<std::vector<double>> packetLostLevels_;
    std::optional<std::string> referralImage_;
    ImageState imageState_ = ImageState::None;
    std::function<void()> referralImageListener_;
    std::weak_ptr<KTEventBus> registeredBus_;

    std::once_flag downloadsStarted_;
    std::unique_ptr<platform::SerialQueue> downloads_;
};
