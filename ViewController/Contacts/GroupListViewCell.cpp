/*
 * Shows one group's name in a picker row, its colour telling whether the row is selected. Cells
 * are reused, so setGroup can run many times on the same one; setSelected has to follow it,
 * because setGroup puts the default colour back.
 */
#include "ViewController/Contacts/GroupListViewCell.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Group.h"
#include "ui_GroupListViewCell.h"

#include <QLabel>

GroupListViewCell::GroupListViewCell(QWidget* parent)
    : PickerRowCell(parent), ui_(std::make_unique<Ui::GroupListViewCell>()) {
    ui_->setupUi(this);
    setUpRow(*ui_->backgroundView, *ui_->groupLabel);
    ui_->groupLabel->setFont(Theme::defaultFontOfSize(12));
}

GroupListViewCell::~GroupListViewCell() = default;

void GroupListViewCell::setGroup(std::shared_ptr<Group> group) {
    startTrackingOnce();
    // A null group is allowed and leaves an empty label.
    group_ = std::move(group);
    // A group's name is outside text: shown as it stands.
    ui_->groupLabel->setText(group_ ? QString::fromStdString(group_->name()) : QString());
    ombrel::ui::recolourTextField(*ui_->groupLabel, ombrelDefaultTextColor());
}

// Sets only the flag and the text colour; it tells nobody, so it can be called while rows are
// being filled.
void GroupListViewCell::setSelected(bool selected) {
    selected_ = selected;
    ombrel::ui::recolourTextField(*ui_->groupLabel,
                                  selected ? ombrelLightGreyColor() : ombrelDefaultTextColor());
}

NSViewColor* GroupListViewCell::backgroundView() const {
    return ui_->backgroundView;
}

QLabel* GroupListViewCell::groupLabel() const {
    return ui_->groupLabel;
}
