/*
 * Turns a presence number into a name and images through a single table, lookOf, and fills picker
 * rows from it. The static functions and setType all read that table, so a new presence needs its
 * entry there. A cell is built once and may be refilled through setType any number of times, so
 * each refill has to undo what the previous type showed.
 */
#include "ViewController/Contacts/PresenceListViewCell.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "ui_PresenceListViewCell.h"

#include <QLabel>

namespace {

struct PresenceLook {
    const char* key;  // none: the separator's empty name
    const char* image;
    const char* bigImage;
};

// The returned pointers refer to string literals, which live as long as the program, so a look can
// be copied and kept freely.
PresenceLook lookOf(std::int32_t presence) {
    switch (presence) {
        case PresenceListViewCell::kLogOut:
            return {"presence_logout_key", "statusLogoutProfile.png",
                    "statusLogoutProfile_big.png"};
        case PresenceListViewCell::kAvailable:
            return {"presence_available_key", "statusOnlineProfile.png",
                    "statusOnlineProfile_big.png"};
        case PresenceListViewCell::kAway:
            return {"presence_away_key", "statusAwayProfile.png", "statusAwayProfile_big.png"};
        case PresenceListViewCell::kBusy:
            return {"presence_busy_key", "statusBusyProfile.png", "statusBusyProfile_big.png"};
        case PresenceListViewCell::kAppearOffline:
            return {"presence_appear_offline_key", "statusOfflineProfile.png",
                    "statusOfflineProfile_big.png"};
        case PresenceListViewCell::kSeparator:
            return {nullptr, nullptr, nullptr};
        case PresenceListViewCell::kQuit:
            return {"quit_key", "Quit.png", "Quit.png"};
        default:
            // Any other value reads as offline, in the small image at both sizes.
            return {"presence_offline_key", "statusOfflineProfile.png", "statusOfflineProfile.png"};
    }
}

// The separator has no image name; it yields a null pixmap here without a resource lookup.
QPixmap imageOrNone(const char* name) {
    return name != nullptr ? ombrel::ui::imageNamed(QString::fromLatin1(name)) : QPixmap();
}

}  // namespace

PresenceListViewCell::PresenceListViewCell(QWidget* parent)
    : PickerRowCell(parent), ui_(std::make_unique<Ui::PresenceListViewCell>()) {
    ui_->setupUi(this);
    // The form has to be loaded first: setUpRow takes two of its widgets and visits the children
    // that exist at that moment.
    setUpRow(*ui_->backgroundView, *ui_->presenceLabel);
    ui_->presenceLabel->setFont(Theme::defaultFontOfSize(11));
    ui_->line->changeColor(ombrelLightGreyColor());
    ui_->line->setCornerRadius(0);
    ui_->line->hide();
    // The row shows nothing of a presence until it is given one: the separator keeps
    // the form's empty label.
}

PresenceListViewCell::~PresenceListViewCell() = default;

QString PresenceListViewCell::stringPresence(std::int32_t presence) {
    const PresenceLook look = lookOf(presence);
    return look.key != nullptr ? ombrel::ui::localizedString(QString::fromLatin1(look.key))
                               : QString();
}

QString PresenceListViewCell::capitalizedStringPresence(std::int32_t presence) {
    QString name = stringPresence(presence);
    // Indexing the first character needs a name that has one, and the separator's is empty. Only
    // that character changes, so "appear offline" would become "Appear offline".
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name;
}

QPixmap PresenceListViewCell::imageForPresence(std::int32_t presence) {
    return imageOrNone(lookOf(presence).image);
}

QPixmap PresenceListViewCell::imageForPresenceBig(std::int32_t presence) {
    return imageOrNone(lookOf(presence).bigImage);
}

void PresenceListViewCell::setType(std::int32_t presence) {
    // A row meant to stand alone must be marked so before its first setType, because tracking,
    // once started here, is not stopped again.
    startTrackingOnce();
    // takesHoverColour reads this value on each pointer entry, so a cell refilled with another
    // type changes its hover behaviour at once.
    type_ = presence;
    ui_->line->setVisible(presence == kSeparator);
    // For the separator this is a null pixmap, which also clears the image a reused cell showed
    // before.
    ui_->presenceImageView->setPixmap(imageForPresence(presence));
    // The separator keeps whatever its label held.
    const QString name = capitalizedStringPresence(presence);
    if (!name.isEmpty()) {
        ui_->presenceLabel->setText(name);
    }
}

NSViewColor* PresenceListViewCell::backgroundView() const {
    return ui_->backgroundView;
}

QLabel* PresenceListViewCell::presenceImageView() const {
    return ui_->presenceImageView;
}

QLabel* PresenceListViewCell::presenceLabel() const {
    return ui_->presenceLabel;
}

NSViewLine* PresenceListViewCell::line() const {
    return ui_->line;
}
