#include "ViewController/Avatar/AvatarStatusViewController.h"

#include "ViewController/Avatar/AvatarPictures.h"
#include "ViewController/Base/RequestResult.h"
#include "ViewController/Geometry/AvatarGeometry.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Contact.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ProfileResults.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "toolkit/KTGUID.h"

namespace {

namespace geometry = ombrel::ui::geometry;
namespace avatar = ombrel::ui::avatar;

constexpr std::string_view kTag = "AvatarStatusViewController";
// The number is measured wider than initials are.
constexpr double kTextMeasuringWidth = 300;

std::optional<std::string> photoText(const std::shared_ptr<ShortProfile>& profile) {
    return profile ? KTGUID::stringWithCFUUIDRef(profile->photoId()) : std::nullopt;
}

}  // namespace

AvatarStatusViewController::AvatarStatusViewController(const QRect& frame, QWidget* parent)
    : NSViewColor(frame, parent) {
    const double width = frame.width();
    const double height = frame.height();
    avatarImageView_ = new AvatarImageView(this);
    avatarImageView_->setGeometry(
        ombrel::ui::toWidgetRect(geometry::presenceAvatarImageFrame(width, height), height));
    statusView_ = new NSViewColor(
        ombrel::ui::toWidgetRect(geometry::presenceBarFrame(width, height), height), this);
    defaultImage_ = ombrel::ui::imageNamed(QStringLiteral("defaultavatar.png")).toImage();
}

AvatarStatusViewController::~AvatarStatusViewController() {
    if (profile_) {
        profile_->removeDelegate(this);
    }
}

QColor AvatarStatusViewController::colorForPresence(std::int32_t presence) {
    switch (presence) {
        case 1:
            return ombrelGreenColor();
        case 2:
            return ombrelYellowColor();
        case 3:
            return ombrelRedColor();
        default:
            return ombrelDarkGreyColor();
    }
}

std::int32_t AvatarStatusViewController::contactPresence() const {
    return contact_ ? contact_->presence() : 0;
}

void AvatarStatusViewController::setContact(std::shared_ptr<Contact> contact) {
    changeColor(Qt::white);
    contact_ = std::move(contact);
    if (!contact_) {
        return;
    }
    if (contact_->profile()) {
        setProfile(contact_->profile());
    } else {
        platform::log::info(kTag, "### Find profile for contact:" + contact_->description());
        contact_->loadProfile(weak_from_this());
    }
    updatePresence(contact_->presence());
    // The owner shows the presence itself, from the delegate call.
    statusView_->hide();
}

void AvatarStatusViewController::updatePresence(std::int32_t presence) {
    statusView_->changeColor(colorForPresence(presence));
    if (auto listener = delegate_.lock()) {
        listener->updateDelegatePresence(presence);
    }
}

void AvatarStatusViewController::setNumber(unsigned int count) {
    displayAvatarImage(avatar::drawText(QString::number(count), kTextMeasuringWidth));
}

void AvatarStatusViewController::requestWithIdDidSucceedWithResult(const KTRequestIdentifier&,
                                                                   const std::any& result) {
    if (auto loaded = requestResultAs<ProfileLoadedResult>(result)) {
        if (loaded->profile) {
            setProfile(loaded->profile);
            updatePresence(loaded->profile->presence());
        }
        return;
    }
    if (auto avatarResult = requestResultAs<AvatarLoadedResult>(result)) {
        requestLoadAvatarDidSucceedWithResult(*avatarResult);
    } else {
        isLoaded_ = false;
    }
}

void AvatarStatusViewController::requestWithIdDidFailWithError(const KTRequestIdentifier&,
                                                               const platform::Error&) {
    isLoaded_ = false;
}

void AvatarStatusViewController::requestLoadAvatarDidSucceedWithResult(
    const AvatarLoadedResult& result) {
    if (profile_ && KTGUID::stringWithCFUUIDRef(result.photoId) == photoText(profile_)) {
        if (std::optional<QImage> image = avatar::imageFromBytes(result.avatar)) {
            avatarImageView_->setImage(image);
            profile_->saveAvatar(result.avatar);
            cachedImage_ = image;
            loadAvatarImage(*image);
        }
    }
    isLoaded_ = false;
    tellAvatarDidLoad(std::nullopt);
}

void AvatarStatusViewController::setProfile(std::shared_ptr<ShortProfile> profile) {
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

void AvatarStatusViewController::loadAvatarView() {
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
        tellAvatarDidLoad(std::nullopt);
    }
}

void AvatarStatusViewController::loadThumbnailAvatarView() {
    avatarImageView_->setImage(defaultImage_);
    if (!profile_ || !profile_->photoId()) {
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

void AvatarStatusViewController::loadInitialsWithProfile(
    const std::shared_ptr<ShortProfile>& profile) {
    if (!profile) {
        return;
    }
    avatarImageView_->setImage(std::nullopt);
    // Drawn letters are only shown: the profile's files hold photos alone.
    displayAvatarImage(
        avatar::drawText(avatar::initialsOfProfile(*profile), geometry::kInitialsImageSide));
    tellAvatarDidLoad(std::nullopt);
}

void AvatarStatusViewController::loadAvatarImage(const QImage& image) {
    displayAvatarImage(image);
    tellAvatarDidLoad(image);
}

void AvatarStatusViewController::displayAvatarImage(const QImage& image) {
    if (!isLoaded_) {
        cachedImage_ = image;
    }
    avatarImageView_->setImage(image);
}

void AvatarStatusViewController::tellAvatarDidLoad(const std::optional<QImage>& image) {
    if (auto listener = delegate_.lock()) {
        listener->avatarDidLoad(image);
    }
}

void AvatarStatusViewController::objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>&,
                                                          const std::string& propertyName,
                                                          const std::any&) {
    if (propertyName == "Avatar") {
        loadAvatarView();
    } else {
        updatePresence(contactPresence());
    }
}

void AvatarStatusViewController::objectHadMultiplePropertiesUpdated(
    const std::shared_ptr<KTBusinessObject>& object) {
    if (auto profile = std::dynamic_pointer_cast<ShortProfile>(object)) {
        setProfile(profile);
    }
    loadAvatarView();
    updatePresence(contactPresence());
}
