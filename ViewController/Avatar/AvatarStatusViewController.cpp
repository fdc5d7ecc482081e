/*
 * Shows one person's photo, initials or a number, with a bar coloured by presence, and reports
 * both to a weakly held delegate. A contact leads to its profile, at once or through a request;
 * the inherited AvatarLoader then finds the picture and calls back here for initials and notices.
 * Request answers and property updates re-enter through the callbacks at the end and lead to
 * setProfile, avatarLoaded or updatePresence. A shared pointer must own the object, since
 * weak_from_this is what loadProfile answers to.
 */
#include "ViewController/Avatar/AvatarStatusViewController.h"

#include "ViewController/Avatar/AvatarPictures.h"
#include "ViewController/Geometry/AvatarGeometry.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Contact.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ProfileResults.h"
#include "platform/log/Log.h"

namespace {

namespace geometry = ombrel::ui::geometry;
namespace avatar = ombrel::ui::avatar;

constexpr std::string_view kTag = "AvatarStatusViewController";
// The number is measured wider than initials are.
constexpr double kTextMeasuringWidth = 300;

}  // namespace

AvatarStatusViewController::AvatarStatusViewController(const QRect& frame, QWidget* parent)
    : NSViewColor(frame, parent),
      AvatarLoader(static_cast<KTBusinessObjectUpdateDelegate&>(*this)) {
    const double width = frame.width();
    const double height = frame.height();
    avatarImageView_ = new AvatarImageView(this);
    avatarImageView_->setGeometry(
        ombrel::ui::toWidgetRect(geometry::presenceAvatarImageFrame(width, height), height));
    // Made after the image view, so Qt stacks the bar above it. Both are children of this widget
    // and are deleted with it.
    statusView_ = new NSViewColor(
        ombrel::ui::toWidgetRect(geometry::presenceBarFrame(width, height), height), this);
    defaultImage_ = ombrel::ui::imageNamed(QStringLiteral("defaultavatar.png")).toImage();
}

AvatarStatusViewController::~AvatarStatusViewController() = default;

QColor AvatarStatusViewController::colorForPresence(std::int32_t presence) {
    switch (presence) {
        case 1:
            return ombrelGreenColor();
        case 2:
            return ombrelYellowColor();
        case 3:
            return ombrelRedColor();
        // Covers 0, which contactPresence gives without a contact, and every value other than 1 to
        // 3.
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
        // The answer comes to requestWithIdDidSucceedWithResult as a ProfileLoadedResult, which
        // then sets the profile. The presence below does not wait for it.
        contact_->loadProfile(weak_from_this());
    }
    updatePresence(contact_->presence());
    // The owner shows the presence itself, from the delegate call.
    statusView_->hide();
}

void AvatarStatusViewController::updatePresence(std::int32_t presence) {
    // The bar takes the colour even while hidden, and the delegate is told on each call, whether
    // or not the value changed.
    statusView_->changeColor(colorForPresence(presence));
    if (auto listener = delegate_.lock()) {
        listener->updateDelegatePresence(presence);
    }
}

void AvatarStatusViewController::setNumber(unsigned int count) {
    // Goes through displayAvatarImage and not loadAvatarImage, so the delegate gets no
    // avatarDidLoad for a number.
    displayAvatarImage(avatar::drawText(QString::number(count), kTextMeasuringWidth));
}

void AvatarStatusViewController::requestWithIdDidSucceedWithResult(const KTRequestIdentifier&,
                                                                   const std::any& result) {
    // One callback serves two kinds of request, told apart by the result's type. A profile answer
    // leaves the download flag alone, and one without a profile changes nothing.
    if (auto loaded = requestResultAs<ProfileLoadedResult>(result)) {
        if (loaded->profile) {
            setProfile(loaded->profile);
            updatePresence(loaded->profile->presence());
        }
        return;
    }
    if (auto avatarResult = requestResultAs<AvatarLoadedResult>(result)) {
        avatarLoaded(*avatarResult);
    } else {
        // A result of neither type counts as a failed download, so that a later load can ask
        // again.
        downloadFailed();
    }
    // After a photo that was taken over, the delegate hears twice: first the image, from within
    // avatarLoaded, then none.
    avatarDidLoad(std::nullopt);
}

void AvatarStatusViewController::requestWithIdDidFailWithError(const KTRequestIdentifier&,
                                                               const platform::Error&) {
    // What is shown stays, and the delegate is not told.
    downloadFailed();
}

void AvatarStatusViewController::loadThumbnailAvatarView() {
    avatarImageView_->setImage(defaultImage_);
    // Without a photo the default image stays: no initials here.
    if (!profile() || !profile()->photoId()) {
        return;
    }
    loadThumbnail();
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
    // The delegate gets none instead of the drawn letters, so it can tell them from a photo.
    avatarDidLoad(std::nullopt);
}

void AvatarStatusViewController::avatarDidLoad(const std::optional<QImage>& image) {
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
        // The value is read from the contact and not from the updated object; without a contact it
        // is 0 and the bar turns dark grey.
        updatePresence(contactPresence());
    }
}

void AvatarStatusViewController::objectHadMultiplePropertiesUpdated(
    const std::shared_ptr<KTBusinessObject>& object) {
    // The cast fails for an object that is no profile, such as a contact; then the profile in use
    // stays.
    if (auto profile = std::dynamic_pointer_cast<ShortProfile>(object)) {
        setProfile(profile);
    }
    // If setProfile has just started a download, this returns at the isLoaded_ guard; if it
    // stopped early at a cached image, the photo is fetched anew.
    loadAvatarView();
    updatePresence(contactPresence());
}
