#pragma once

#include "ViewController/Avatar/AvatarImageView.h"

#include <QImage>

#include <memory>
#include <optional>
#include <string>

struct AvatarLoadedResult;
class KTAsyncRequestDelegate;
class KTBusinessObjectUpdateDelegate;
class ShortProfile;

// What both avatar views share: the short profile they show, as one of its update
// delegates, the last full image they obtained for it, and the loads of its photo
// from its files or from the server. Photos from the server are kept by the profile;
// drawn initials are only shown. The views supply their image view and their
// delegates and decide what shows without a photo. Main thread, but loadAvatarView
// may be called on any thread.
class AvatarLoader {
  public:
    virtual ~AvatarLoader();
    AvatarLoader(const AvatarLoader&) = delete;
    AvatarLoader& operator=(const AvatarLoader&) = delete;

    // Keeps the profile and follows it; a profile with the photo already cached
    // reloads nothing.
    void setProfile(std::shared_ptr<ShortProfile> profile);
    const std::shared_ptr<ShortProfile>& profile() const { return profile_; }
    // The full image: from memory or a file, else a download (isLoaded meanwhile).
    void loadAvatarView();

    void setLoadBig(bool loadBig) { loadBig_ = loadBig; }
    bool loadBig() const { return loadBig_; }
    const std::optional<QImage>& cachedImage() const { return cachedImage_; }
    bool isLoaded() const { return isLoaded_; }

  protected:
    // `self` is the view as the profile's update delegate.
    explicit AvatarLoader(KTBusinessObjectUpdateDelegate& self);

    virtual AvatarImageView& imageView() const = 0;
    virtual std::weak_ptr<AvatarLoader> weakLoader() = 0;
    virtual std::weak_ptr<KTAsyncRequestDelegate> requestDelegate() = 0;
    virtual std::weak_ptr<KTBusinessObjectUpdateDelegate> updateDelegate() = 0;
    // What shows for a profile without photo id.
    virtual void loadInitialsWithProfile(const std::shared_ptr<ShortProfile>& profile) = 0;
    // Told of an image shown; none while a download runs, for the views that say so.
    virtual void avatarDidLoad(const std::optional<QImage>& image) = 0;
    virtual void downloadStarted() {}
    // The downloaded image as the view keeps it.
    virtual QImage fitted(QImage image) const { return image; }

    // The thumbnail of a profile with a photo id: shown when at hand, then the full
    // image with loadBig; otherwise a download starts.
    void loadThumbnail();
    // A photo from the server: shown and handed to the profile when it is the one
    // shown; in any case the download is over.
    void avatarLoaded(const AvatarLoadedResult& result);
    void loadAvatarImage(const QImage& image);
    void displayAvatarImage(const QImage& image);
    void downloadFailed() { isLoaded_ = false; }

  private:
    KTBusinessObjectUpdateDelegate& self_;
    std::shared_ptr<ShortProfile> profile_;
    // The photo id the profile had when it was taken: the same profile object may
    // come back with a new photo.
    std::optional<std::string> takenPhoto_;
    std::optional<QImage> cachedImage_;
    bool isLoaded_ = false;
    bool loadBig_ = false;
};
