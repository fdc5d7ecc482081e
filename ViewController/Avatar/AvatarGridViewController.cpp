/*
 * Turns a participant list into at most four round avatars. setProfiles keeps the list, fills the
 * empty slots with avatars at places computed from the width, puts the new ones into the content
 * view, then gives each its profile or, in the fourth slot, the total. A filled slot is reused,
 * with the frame its avatar was made with, until clear empties it.
 */
#include "ViewController/Avatar/AvatarGridViewController.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Geometry/AvatarGeometry.h"
#include "ViewController/Shell/QtGeometry.h"
#include "core/model/ShortProfile.h"
#include "ui_AvatarGridViewController.h"

#include <QResizeEvent>

namespace {

namespace geometry = ombrel::ui::geometry;

// From this many participants on, the fourth place shows their number.
constexpr std::size_t kCountedFrom = 5;

}  // namespace

AvatarGridViewController::AvatarGridViewController()
    : ui_(std::make_unique<Ui::AvatarGridViewController>()) {
    ui_->setupUi(this);
    // The count appears as the fourth avatar's drawn image, through setNumber, not in this label.
    ui_->countLabel->hide();
}

AvatarGridViewController::~AvatarGridViewController() {
    // The avatars are held here: they leave the content view before Qt deletes it.
    clear();
}

void AvatarGridViewController::awakeFromNib() {
    ui_->backgroundView->setVisible(showColoredBackground_);
}

void AvatarGridViewController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ui_->contentView->setGeometry(rect());
    ui_->backgroundView->setGeometry(rect());
}

void AvatarGridViewController::setShowColoredBackground(bool show) {
    showColoredBackground_ = show;
    ui_->backgroundView->setVisible(show);
}

// Each avatar leaves its parent before the reset: should someone else still hold it, it must not
// remain a child that Qt deletes along with the content view.
void AvatarGridViewController::clear() {
    for (auto& avatar : avatars_) {
        if (avatar) {
            avatar->hide();
            avatar->setParent(nullptr);
            avatar.reset();
        }
    }
}

void AvatarGridViewController::setProfiles(const std::optional<Profiles>& profiles) {
    if (!profiles) {
        clear();
        return;
    }
    profiles_ = *profiles;
    const double side = static_cast<float>(width());
    // Set before contentHeight is read from it below, so the places are converted with the current
    // height.
    ui_->contentView->setGeometry(rect());
    const std::vector<geometry::Rect> places = geometry::avatarGridPlaces(profiles_.size(), side);
    const double contentHeight = ui_->contentView->height();
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (!avatars_[index]) {
            avatars_[index] = std::make_shared<AvatarStatusViewController>(
                ombrel::ui::toWidgetRect(places[index], contentHeight));
        }
    }
    for (auto& avatar : avatars_) {
        if (avatar && avatar->parentWidget() == nullptr) {
            // New avatars are made without a parent. Qt keeps a widget hidden when it gets a new
            // parent, hence the explicit show.
            avatar->setParent(ui_->contentView);
            avatar->show();
        }
    }
    const std::size_t shown = std::min(profiles_.size(), avatars_.size());
    for (std::size_t index = 0; index < shown; ++index) {
        AvatarStatusViewController& avatar = *avatars_[index];
        avatar.setDelegate(weak_from_this());
        // With four participants the fourth slot shows the fourth profile; with seven it shows
        // "7", the total and not the four left over.
        if (index == 3 && profiles_.size() >= kCountedFrom) {
            avatar.setNumber(static_cast<unsigned int>(profiles_.size()));
        } else {
            avatar.setProfile(profiles_[index]);
        }
        avatar.statusView()->hide();
        // Half the width makes a square avatar a circle; the cast keeps the half, so 45 gives
        // 22.5.
        avatar.setCornerRadius(static_cast<float>(avatar.width()) / 2);
    }
}

AvatarStatusViewController* AvatarGridViewController::avatar(std::size_t index) const {
    return index < avatars_.size() ? avatars_[index].get() : nullptr;
}

QWidget* AvatarGridViewController::contentView() const {
    return ui_->contentView;
}

NSViewColor* AvatarGridViewController::backgroundView() const {
    return ui_->backgroundView;
}

QLabel* AvatarGridViewController::countLabel() const {
    return ui_->countLabel;
}
