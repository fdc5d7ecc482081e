/*
 * Obtains the photo of one profile and puts it into the view's image widget. setProfile registers
 * with the profile and calls loadAvatarView, which draws initials, shows bytes already at hand or
 * waits for a request; the view passes the answer to avatarLoaded or downloadFailed. isLoaded_
 * ties these together: it is true while a full-image request is awaited, and both endings clear
 * it.
 */
#include "ViewController/Avatar/AvatarLoader.h"

#include "ViewController/Avatar/AvatarPictures.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ProfileResults.h"
#include "platform/runloop/MainQueue.h"
#include "toolkit/KTGUID.h"

namespace {

namespace avatar = ombrel::ui::avatar;

// The text of the profile's photo id; none without a profile or a photo.
std::optional<std::string> photoText(const std::shared_ptr<ShortProfile>& profile) {
    return profile ? KTGUID::stringWithCFUUIDRef(profile->photoId()) : std::nullopt;
}

std::optional<QImage> imageOf(const std::optional<std::string>& bytes) {
    return bytes ? avatar::imageFromBytes(*bytes) : std::nullopt;
}

}  // namespace

AvatarLoader::AvatarLoader(KTBusinessObjectUpdateDelegate& self) : self_(self) {}

// The profile is shared and may outlive the view, so the registration must not stay behind.
AvatarLoader::~AvatarLoader() {
    if (profile_) {
        profile_->removeDelegate(&self_);
    }
}

void AvatarLoader::setProfile(std::shared_ptr<ShortProfile> profile) {
    if (photoText(profile) == takenPhoto_) {
        profile_ = profile;
        if (cachedImage_) {
            return;
        }
    }
    // Removal comes before the add below: the other way round, the same profile given again would
    // end up unregistered.
    if (profile_) {
        profile_->removeDelegate(&self_);
    }
    profile_ = std::move(profile);
    takenPhoto_ = photoText(profile_);
    if (!profile_) {
        return;
    }
    profile_->addDelegate(updateDelegate());
    loadAvatarView();
}

void AvatarLoader::loadAvatarView() {
    // Off the main thread the call is posted there with a weak pointer, so a view gone by then is
    // skipped. Without a main queue it runs where it was called.
    if (auto queue = platform::MainQueue::main(); queue && !queue->isMainThread()) {
        queue->post([weak = weakLoader()] {
            if (auto self = weak.lock()) {
                self->loadAvatarView();
            }
        });
        return;
    }
    if (!profile_) {
        return;
    }
    if (!profile_->photoId()) {
        loadInitialsWithProfile(profile_);
        return;
    }
    // A request is already awaited; its answer will bring the image.
    if (isLoaded_) {
        return;
    }
    if (std::optional<QImage> image = imageOf(profile_->loadAvatar(requestDelegate()))) {
        cachedImage_ = image;
        loadAvatarImage(*image);
    } else {
        isLoaded_ = true;
        downloadStarted();
    }
}

// Needs a profile: it is used here unchecked, so callers test it first.
void AvatarLoader::loadThumbnail() {
    std::optional<QImage> thumbnail = imageOf(profile_->loadAvatarThumbnail(requestDelegate()));
    imageView().setImage(thumbnail);
    if (!thumbnail) {
        return;
    }
    loadAvatarImage(*thumbnail);
    if (loadBig_) {
        // Cleared so that the guard in loadAvatarView does not stop the full image.
        isLoaded_ = false;
        loadAvatarView();
    }
}

void AvatarLoader::avatarLoaded(const AvatarLoadedResult& result) {
    if (profile_ && KTGUID::stringWithCFUUIDRef(result.photoId) == photoText(profile_)) {
        // A picture that does not read changes nothing, and is not kept.
        if (std::optional<QImage> image = avatar::imageFromBytes(result.avatar)) {
            imageView().setImage(image);
            // The profile gets the bytes as received; only the copy cached here goes through
            // fitted.
            profile_->saveAvatar(result.avatar);
            cachedImage_ = fitted(*image);
            loadAvatarImage(*cachedImage_);
        }
    }
    isLoaded_ = false;
}

void AvatarLoader::loadAvatarImage(const QImage& image) {
    displayAvatarImage(image);
    avatarDidLoad(image);
}

void AvatarLoader::displayAvatarImage(const QImage& image) {
    // An image shown during a request is not cached: avatarLoaded sets the cache itself.
    if (!isLoaded_) {
        cachedImage_ = image;
    }
    imageView().setImage(image);
}
