/*
 * Shows one user's avatar inside the container the owner gives: the photo when the profile has a
 * photo id, drawn initials when it has none. AvatarLoader runs the loading; this class lends it
 * the image view and, in the constructor, routes the outcome of LoadAvatarRequest back to it.
 * Profile updates come in through the update delegate methods and either start a load again or set
 * the profile anew. Loaded images, touches and picked pictures go on to a delegate held weakly, so
 * they are dropped once it has gone.
 */
#include "ViewController/Avatar/AvatarViewController.h"

#include "ViewController/Avatar/AvatarPictures.h"
#include "ViewController/Geometry/AvatarGeometry.h"
#include "ViewController/Shell/QtGeometry.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"

namespace {

namespace geometry = ombrel::ui::geometry;
namespace avatar = ombrel::ui::avatar;

}  // namespace

// The border width is settled before the body because the image frame is computed from it. A later
// setBorderWidth stores the number and leaves this frame as it is.
AvatarViewController::AvatarViewController(std::int32_t style, QWidget& container)
    : AvatarLoader(static_cast<KTBusinessObjectUpdateDelegate&>(*this)),
      viewStyle_(style),
      borderWidth_(style == 0 ? 0.0 : geometry::kBorderedAvatarBorder) {
    const double width = container.width();
    const double height = container.height();
    view_ = new QWidget(&container);
    view_->setGeometry(0, 0, container.width(), container.height());
    avatarImageView_ = new RZEditableImageView(view_);
    avatarImageView_->setGeometry(
        ombrel::ui::toWidgetRect(geometry::avatarImageFrame(width, height, borderWidth_), height));
    // Qt does not show a child added to a parent that is already visible until it is asked to.
    view_->show();
    onRequestSuccess<LoadAvatarRequest, AvatarLoadedResult>(
        [this](const std::shared_ptr<AvatarLoadedResult>& loaded) { avatarLoaded(*loaded); });
    onRequestFailure<LoadAvatarRequest>([this](const platform::Error&) { downloadFailed(); });
}

AvatarViewController::~AvatarViewController() {
    // The container may have deleted the view already; the QPointer is then null and the delete
    // does nothing. Otherwise the image view goes with it as its child.
    delete view_.data();
}

void AvatarViewController::loadThumbnailAvatarView() {
    if (!profile()) {
        return;
    }
    if (!profile()->photoId()) {
        loadInitialsWithProfile(profile());
        return;
    }
    loadThumbnail();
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

// One short side is enough: a view of 48 × 60 gets a 48 × 48 picture. The aspect ratio is ignored,
// so a 96 × 64 photo is squeezed rather than cropped.
QImage AvatarViewController::fitted(QImage image) const {
    if (avatarImageView_->width() <= geometry::kSmallAvatarSide ||
        avatarImageView_->height() <= geometry::kSmallAvatarSide) {
        const int side = static_cast<int>(geometry::kSmallAvatarSide);
        return image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

void AvatarViewController::avatarDidLoad(const std::optional<QImage>& image) {
    if (auto listener = delegate_.lock(); listener && image) {
        listener->avatarDidLoad(*image);
    }
}

void AvatarViewController::setEditable(bool editable) {
    avatarImageView_->setEditable(editable);
    // weak_from_this is empty until a shared_ptr owns this object, so setEditable has to come
    // after that.
    avatarImageView_->setDelegate(weak_from_this());
}

// Also turns interaction back on, so an owner that wants it off calls setInteractionEnabled(false)
// after this.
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
    // The cast gives null for a null object or one of another class, and the profile then stays as
    // it was.
    if (auto profile = std::dynamic_pointer_cast<ShortProfile>(object)) {
        setProfile(profile);
    }
}

void AvatarViewController::imageViewChanged() {
    if (auto listener = delegate_.lock()) {
        listener->avatarViewDidChanged();
    }
}
