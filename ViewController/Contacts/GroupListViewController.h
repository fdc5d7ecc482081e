#pragma once

#include "ViewController/Contacts/GroupListDelegate.h"

#include <QWidget>

#include <memory>
#include <vector>

class Group;
class GroupListViewCell;
class PickerTable;

namespace Ui {
class GroupListViewController;
}

// The picker of a contact's group, shown in a popover by the contact details, from
// "GroupListViewController.ui": one row a group, the contact's current one in grey
// and pickable too. The default group shows (and keeps) its localized name. It hands
// the group picked to its delegate, which does the work. Main thread.
class GroupListViewController : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 24;

    explicit GroupListViewController(QWidget* parent = nullptr);
    ~GroupListViewController() override;

    // Reloads the table.
    void setGroupsArray(std::vector<std::shared_ptr<Group>> groups);
    const std::vector<std::shared_ptr<Group>>& groupsArray() const { return groupsArray_; }
    // The contact's current group, drawn as such at the next reload.
    void setSelectedGroup(std::shared_ptr<Group> group) { selectedGroup_ = std::move(group); }
    // Not kept alive by the picker.
    void setDelegate(std::weak_ptr<GroupListDelegate> delegate) { delegate_ = std::move(delegate); }

    void reloadData();
    PickerTable* groupTableView() const;
    GroupListViewCell* cellAtRow(int row) const;

    // The table's data source and delegate.
    int numberOfRowsInTableView();
    GroupListViewCell* tableViewViewForRow(int row, GroupListViewCell* reused);
    static int tableViewHeightOfRow(int /*row*/) { return kRowHeight; }
    // A click: the delegate hears the group; the row never counts as selected.
    bool tableViewShouldSelectRow(int row);

  private:
    std::unique_ptr<Ui::GroupListViewController> ui_;
    std::vector<std::shared_ptr<Group>> groupsArray_;
    std::shared_ptr<Group> selectedGroup_;
    std::weak_ptr<GroupListDelegate> delegate_;
};
