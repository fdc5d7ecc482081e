/*
 * Lists groups in a table and reports the picked one to a delegate. setGroupsArray stores the
 * groups and reloads the table, which calls back through the functions given in the constructor
 * for count, cells, height and clicks. A click changes nothing here: the delegate decides.
 */
#include "ViewController/Contacts/GroupListViewController.h"

#include "ViewController/Contacts/GroupListViewCell.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "core/model/Group.h"
#include "core/model/GroupId.h"
#include "ui_GroupListViewController.h"

#include <QLayout>

GroupListViewController::GroupListViewController(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::GroupListViewController>()) {
    ui_->setupUi(this);
    // The picker gives itself its size, also when it is a window of its own.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    ui_->groupTableView->setSource({
        [this] { return numberOfRowsInTableView(); },
        [this](int row, PickerRowCell* reused) {
            // The cast gives null when there is no cell to reuse or it is of another type;
            // tableViewViewForRow then makes a new one.
            return tableViewViewForRow(row, qobject_cast<GroupListViewCell*>(reused));
        },
        [](int row) { return tableViewHeightOfRow(row); },
        [this](int row) { tableViewShouldSelectRow(row); },
    });
}

GroupListViewController::~GroupListViewController() = default;

void GroupListViewController::setGroupsArray(std::vector<std::shared_ptr<Group>> groups) {
    groupsArray_ = std::move(groups);
    reloadData();
}

void GroupListViewController::reloadData() {
    ui_->groupTableView->reloadData();
}

PickerTable* GroupListViewController::groupTableView() const {
    return ui_->groupTableView;
}

GroupListViewCell* GroupListViewController::cellAtRow(int row) const {
    return qobject_cast<GroupListViewCell*>(ui_->groupTableView->cellAtRow(row));
}

// Counting also fits the picker to its rows: three groups give a height of 3 * kRowHeight, none
// gives 0.
int GroupListViewController::numberOfRowsInTableView() {
    const int rows = static_cast<int>(groupsArray_.size());
    const QSize size(ui_->groupTableView->width(), rows * kRowHeight);
    ui_->groupTableView->setFixedHeight(size.height());
    resize(size);
    return rows;
}

GroupListViewCell* GroupListViewController::tableViewViewForRow(int row,
                                                                GroupListViewCell* reused) {
    GroupListViewCell* cell = reused != nullptr ? reused : new GroupListViewCell();
    const std::shared_ptr<Group>& group = groupsArray_[std::size_t(row)];
    // A group of type 0 gets the localized name. This renames the shared Group itself, not just
    // the row.
    if (group && group->groupId() && group->groupId()->type() == 0) {
        group->setName(
            ombrel::ui::localizedString(QStringLiteral("groups_default_group_key")).toStdString());
    }
    cell->setGroup(group);
    // Selection compares pointers, not ids; a null group is never selected, even when
    // selectedGroup_ is null too.
    cell->setSelected(group && group == selectedGroup_);
    return cell;
}

bool GroupListViewController::tableViewShouldSelectRow(int row) {
    if (row >= 0 && row < static_cast<int>(groupsArray_.size())) {
        if (auto delegate = delegate_.lock()) {
            delegate->groupListWantChangePresence(groupsArray_[std::size_t(row)]);
        }
    }
    // False on every path, and the constructor's click function ignores it.
    return false;
}
