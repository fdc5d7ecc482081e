/*
 * Fetches the version manifest, keeps its values and tells whether this build meets the minimal
 * version. checkManifestVersion loads and parses on the calling thread, then leaves the referral
 * image to a serial queue, whose result returns through the main queue to storeReferralImage.
 * mutex_ guards the values shared by these threads. loaded_ gates most getters: a successful fetch
 * sets it, and a closed connection clears it without erasing the values.
 */
#include "core/services/ManifestService.h"

#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/services/VersionGate.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "platform/url/UrlLoader.h"
#include "toolkit/KTEventBus.h"

namespace {

constexpr std::string_view kTag = "ManifestService";

}  // namespace

ManifestService::~ManifestService() {
    unregisterForConnectionEvents();
    // The download queue ends before the fields its job writes to.
    downloads_.reset();
}

// The static defaults live until the program ends, so the reference returned stays valid when no
// settings were injected.
const ManifestSettings& ManifestService::currentSettings() const {
    static const ManifestSettings defaults;
    return settings ? *settings : defaults;
}

// Blocks until the fetch ends, so it does not belong on a thread that must stay responsive. A
// failed fetch or a refused document does not decide the answer: the comparison then uses the last
// accepted manifest, if there is one.
bool ManifestService::checkManifestVersion() {
    const ManifestSettings& config = currentSettings();
    platform::url::UrlRequest request;
    request.address = config.address;
    request.certificateAuthorityFile = config.certificateAuthorityFile;
    request.timeout = config.fetchTimeout;
    request.maximumBytes = config.maximumDocumentBytes;

    platform::Error error;
    if (auto response = platform::url::load(request, &error)) {
        if (parseManifestData(response->body)) {
            std::optional<std::string> image;
            {
                std::lock_guard lock(mutex_);
                loaded_ = true;
                // The address is copied out under the lock because downloadReferralImage takes
                // mutex_ itself and must be called without it.
                image = manifest_.referralImageUrl;
            }
            if (image && !image->empty()) {
                downloadReferralImage(*image);
            }
        }
    } else {
        platform::log::warning(kTag,
                               "The version manifest could not be fetched: " + error.description);
    }
    return compareCurrentVersionWithMinimal();
}

bool ManifestService::compareCurrentVersionWithMinimal() const {
    std::optional<std::string> minimal;
    {
        std::lock_guard lock(mutex_);
        minimal = manifest_.minimalVersion;
    }
    // With no minimum known, as before the first accepted manifest, the build counts as recent
    // enough.
    if (!minimal || minimal->empty()) {
        platform::log::warning(kTag, "Error : no minimal version to compare with");
        return true;
    }
    return buildVersionMeetsMinimal(currentSettings().buildVersion, *minimal);
}

// A refused document returns before any field is touched, so the earlier manifest stays whole.
// Parsing runs outside the lock, and getters wait only for the short exchange at the end.
bool ManifestService::parseManifestData(const std::string& bytes) {
    platform::xml::XmlReaderLimits limits;
    limits.maximumBytes = currentSettings().maximumDocumentBytes;
    platform::Error error;
    auto root = platform::xml::readDocument(bytes, limits, &error);
    if (!root) {
        platform::log::warning(kTag, "The version manifest was refused: " + error.description);
        return false;
    }
    if (root->name != "ombrel") {
        platform::log::warning(
            kTag, "The version manifest was refused: its root element is \"" + root->name + "\"");
        return false;
    }
    Manifest manifest = Manifest::fromDocument(*root);
    std::lock_guard lock(mutex_);
    // Thresholds are kept apart from manifest_ so that they survive a manifest without these
    // elements. They must be copied before the move below empties `manifest`.
    if (manifest.pingLevels) {
        pingLevels_ = manifest.pingLevels;
    }
    if (manifest.packetLostLevels) {
        packetLostLevels_ = manifest.packetLostLevels;
    }
    manifest_ = std::move(manifest);
    return true;
}

// imageState_ allows one download at a time and none after a success. The state is set to
// Downloading under the same lock as the test, so two simultaneous callers cannot both start one.
void ManifestService::downloadReferralImage(const std::string& address) {
    {
        std::lock_guard lock(mutex_);
        if (imageState_ == ImageState::Loaded) {
            loaded_ = true;
            return;
        }
        if (imageState_ == ImageState::Downloading) {
            return;
        }
        imageState_ = ImageState::Downloading;
    }
    const ManifestSettings& config = currentSettings();
    platform::url::UrlRequest request;
    request.address = address;
    request.certificateAuthorityFile = config.certificateAuthorityFile;
    request.timeout = config.imageTimeout;
    request.maximumBytes = config.maximumImageBytes;

    // The queue is created with the first download and reused by later ones.
    std::call_once(downloadsStarted_, [this] {
        downloads_ = std::make_unique<platform::SerialQueue>("manifest-image");
    });
    // Needs a service owned by a shared_ptr; otherwise the weak pointer is empty and the
    // downloaded bytes are dropped.
    std::weak_ptr<ManifestService> weakSelf = weak_from_this();
    // The job holds no strong reference. The weak pointer is locked only on the main queue, so the
    // service cannot be destroyed from inside its own download queue, which its destructor ends.
    downloads_->async([weakSelf, request] {
        platform::Error error;
        std::optional<std::string> bytes;
        if (auto response = platform::url::load(request, &error)) {
            bytes = std::move(response->body);
        } else {
            platform::log::warning(
                kTag, "The referral image could not be downloaded: " + error.description);
        }
        platform::MainQueue::main()->post([weakSelf, bytes = std::move(bytes)]() mutable {
            // If the service has gone in the meantime, the bytes are simply discarded.
            if (auto self = weakSelf.lock()) {
                self->storeReferralImage(std::move(bytes));
            }
        });
    });
}

void ManifestService::storeReferralImage(std::optional<std::string> bytes) {
    std::function<void()> listener;
    {
        std::lock_guard lock(mutex_);
        if (!bytes) {
            imageState_ = ImageState::None;  // the next fetch tries again
            return;
        }
        referralImage_ = std::move(bytes);
        imageState_ = ImageState::Loaded;
        loaded_ = true;
        // The listener is copied under the lock and called after it, so it may call
        // referralImage() or replace itself without blocking on mutex_.
        listener = referralImageListener_;
    }
    if (listener) {
        listener();
    }
}

void ManifestService::setReferralImageListener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    referralImageListener_ = std::move(listener);
}

// Only the flag changes. The version comparison and getAppStoreURL do not look at it and go on
// using the last manifest.
void ManifestService::cleanManifest() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
}

void ManifestService::registerForConnectionEvents(const std::shared_ptr<KTEventBus>& bus) {
    if (!bus) {
        return;
    }
    registeredBus_ = bus;
    // The bus is given a weak pointer, so this cannot be called from the constructor, where
    // weak_from_this is still empty.
    bus->addListener(weak_from_this(), ConnectionClosedMonitorEvent::classEventType());
}

void ManifestService::unregisterForConnectionEvents() {
    if (auto bus = registeredBus_.lock()) {
        // Removal goes by the raw pointer because the destructor also comes here, and by then
        // weak_from_this has expired.
        bus->removeListener(this, ConnectionClosedMonitorEvent::classEventType());
    }
    registeredBus_.reset();
}

void ManifestService::eventBus(KTEventBus& /*bus*/, const std::shared_ptr<const KTEvent>& event) {
    if (event && event->eventType() == ConnectionClosedMonitorEvent::classEventType()) {
        cleanManifest();
    }
}

namespace {

// Call it with mutex_ held: `value` refers to a guarded field, and the copy returned is what makes
// the result usable after the lock ends.
template <typename T>
std::optional<T> whenLoaded(bool loaded, const std::optional<T>& value) {
    return loaded ? value : std::nullopt;
}

}  // namespace

std::optional<std::string> ManifestService::referralUrl() const {
    std::lock_guard lock(mutex_);
    return whenLoaded(loaded_, manifest_.referralUrl);
}

// False stands both for a referral that is switched off and for a manifest that is not loaded.
bool ManifestService::referralIsActivated() const {
    std::lock_guard lock(mutex_);
    return loaded_ && manifest_.referralIsActivated;
}

std::optional<std::string> ManifestService::minimalVersion() const {
    std::lock_guard lock(mutex_);
    return whenLoaded(loaded_, manifest_.minimalVersion);
}

std::optional<std::string> ManifestService::currentVersion() const {
    std::lock_guard lock(mutex_);
    return whenLoaded(loaded_, manifest_.currentVersion);
}

std::optional<std::string> ManifestService::getAppStoreURL() const {
    std::lock_guard lock(mutex_);
    // Not gated by loaded_, so the store address stays available after the connection has closed.
    return manifest_.storeUrl;
}

std::optional<std::string> ManifestService::referralImage() const {
    std::lock_guard lock(mutex_);
    return whenLoaded(loaded_, referralImage_);
}

std::optional<std::map<std::string, bool>> ManifestService::networks() const {
    std::lock_guard lock(mutex_);
    // None means not loaded; an empty map means a loaded manifest that names no networks.
    if (!loaded_) {
        return std::nullopt;
    }
    return manifest_.networks;
}

std::optional<std::vector<double>> ManifestService::pingLevels() const {
    std::lock_guard lock(mutex_);
    // These come from the kept thresholds, not from manifest_, so they may date from an earlier
    // manifest than the other values.
    return whenLoaded(loaded_, pingLevels_);
}

std::optional<std::vector<double>> ManifestService::packetLostLevels() const {
    std::lock_guard lock(mutex_);
    return whenLoaded(loaded_, packetLostLevels_);
}
