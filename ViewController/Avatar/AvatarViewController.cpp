#include "ViewController/Avatar/AvatarViewController.h"

#include "ViewController/Avatar/AvatarPictures.h"
#include "ViewController/Base/RequestResult.h"
#include "ViewController/Geometry/AvatarGeometry.h"
#include "ViewController/Shell/QtGeometry.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ProfileResults.h"
#include "platform/runloop/MainQueue.h"
#include "toolkit/KTGUID.h"

namespace {

namespace geometry = ombrel::ui::geometry;
namespace avatar = ombrel::ui::avatar;

// The text of the profile's photo id; none without a profile or a photo.
std::optional<std::string> photoText(const std::shared_ptr<ShortProfile>& profile) {
    return profile ? KTGUID::stringWithCFUUIDRef(profile->photoId()) : std::nullopt;
}

}  // namespace

AvatarViewController::AvatarViewController(std::int32_t style, QWidget& container)
    : viewStyle_(style), borderWidth_(style == 0 ? 0.0 : geometry::kBorderedAvatarBorder) {
    const double width = container.width();
    const double height = container.height();
    view_ = new QWidget(&container);
    view_->setGeometry(0, 0, container.width(), container.height());
    avatarImageView_ = new RZEditableImageView(view_);
    avatarImageView_->setGeometry(
        ombrel::ui::toWidgetRect(geometry::avatarImageFrame(width, height, borderWidth_), height));
    view_->show();
    onRequestSuccess("LoadAvatar", [this](const std::any& result) {
        if (auto loaded = requestResultAs<AvatarLoadedResult>(result)) {
            requestLoadAvatarDidSucceedWithResult(*loaded);
        } else {
            isLoaded_ = false;
        }
    });
    onRequestFailure("LoadAvatar", [this](const platform::Error&) { isLoaded_ = false; });
}

AvatarViewController::~AvatarViewController() {
    if (profile_) {
        profile_->removeDelegate(this);
    }
    delete view_.data();
}

void AvatarViewController::setProfile(std::shared_ptr<ShortProfile> profile) {
    // Against the photo id the profile had when it was taken: the same profile
    // object may come back with a new photo.
    if (photoText(profile) == takenPhoto_) {
        profile_ = profile;
        if (cachedImage_) {
            return;
        }
    }
    if (profile_) {
        profile_->removeDelegate(this);
    }
    profile_ = std::move(profile);
    takenPhoto_ = photoText(profile_);
    if (!profile_) {
        return;
    }
    profile_->addDelegate(weak_from_this());
    loadAvatarView();
}

void AvatarViewController::loadAvatarView() {
    if (auto queue = platform::MainQueue::main(); queue && !queue->isMainThread()) {
        queue->post([weak = weak_from_this()] {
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
    if (isLoaded_) {
        return;
    }
    std::optional<std::string> bytes = profile_->loadAvatar(weak_from_this());
    std::optional<QImage> image = bytes ? avatar::imageFromBytes(*bytes) : std::nullopt;
    if (image) {
        cachedImage_ = image;
        loadAvatarImage(*image);
    } else {
        isLoaded_ = true;
    }
}

void AvatarViewController::loadThumbnailAvatarView() {
    if (!profile_) {
        return;
    }
    if (!profile_->photoId()) {
        loadInitialsWithProfile(profile_);
        return;
    }
    std::optional<std::string> bytes = profile_->loadAvatarThumbnail(weak_from_this());
    std::optional<QImage> thumbnail = bytes ? avatar::imageFromBytes(*bytes) : std::nullopt;
    avatarImageView_->setImage(thumbnail);
    if (!thumbnail) {
        return;
    }
    loadAvatarImage(*thumbnail);
    if (loadBig_) {
        isLoaded_ = false;
        loadAvatarView();
    }
}

void AvatarViewController::loadInitialsWithProfile(const std::shared_ptr<ShortProfile>& profile) {
    if (!profile) {
        return;
    }
    avatarImageView_->setImage(std::nullopt);
    avatarImageView_->setImage(
        avatar::drawText(avatar::initialsOfProfile(*profile), geometry::kInitialsImageSide));
}

void AvatarViewController::loadInitialsWithNickName(const QString& nickName) {
    avatarImageView_->setImage(std::nullopt);
    // Drawn letters are never handed to the profile: its files hold photos only.
    displayAvatarImage(
        avatar::drawText(avatar::initialsOfNickName(nickName), geometry::kInitialsImageSide));
}

void AvatarViewController::requestLoadAvatarDidSucceedWithResult(const AvatarLoadedResult& result) {
    if (profile_ && KTGUID::stringWithCFUUIDRef(result.photoId) == photoText(profile_)) {
        if (std::optional<QImage> image = avatar::imageFromBytes(result.avatar)) {
            avatarImageView_->setImage(image);
            profile_->saveAvatar(result.avatar);
            if (avatarImageView_->width() <= geometry::kSmallAvatarSide ||
                avatarImageView_->height() <= geometry::kSmallAvatarSide) {
                const int side = static_cast<int>(geometry::kSmallAvatarSide);
                *image = image->scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            cachedImage_ = image;
            loadAvatarImage(*image);
        }
    }
    isLoaded_ = false;
}

void AvatarViewController::loadAvatarImage(const QImage& image) {
    displayAvatarImage(image);
    if (auto listener = delegate_.lock()) {
        listener->avatarDidLoad(image);
    }
}

void AvatarViewController::displayAvatarImage(const QImage& image) {
    if (!isLoaded_) {
        cachedImage_ = image;
    }
    avatarImageView_->setImage(image);
}

void AvatarViewController::setEditable(bool editable) {
    avatarImageView_->setEditable(editable);
    avatarImageView_->setDelegate(weak_from_this());
}

void AvatarViewController::setDelegate(std::weak_ptr<AvatarViewDelegate> delegate) {
    delegate_ = std::move(delegate);
    interactionEnabled_ = true;
}

void AvatarViewController::avatarTouchedAction() {
    if (auto listener = delegate_.lock()) {
        listener->avatarViewDidTouched();
    }
}

void AvatarViewController::objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>&,
                                                    const std::string&, const std::any&) {
    loadAvatarView();
}

void AvatarViewController::objectHadMultiplePropertiesUpdated(
    const std::shared_ptr<KTBusinessObject>& object) {
    if (auto profile = std::dynamic_pointer_cast<ShortProfile>(object)) {
        setProfile(profile);
    }
}

void AvatarViewController::imageViewChanged() {
    if (auto listener = delegate_.lock()) {
        listener->avatarViewDidChanged();
    }
}
