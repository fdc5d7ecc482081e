#pragma once

#include "ViewController/Contacts/PickerRowCell.h"

#include <memory>

class Group;
class NSViewColor;
class QLabel;

namespace Ui {
class GroupListViewCell;
}

// One row of the group picker, from "GroupListViewCell.ui": the group's name, grey
// when it is the contact's current group. Main thread.
class GroupListViewCell : public PickerRowCell {
    Q_OBJECT

  public:
    explicit GroupListViewCell(QWidget* parent = nullptr);
    ~GroupListViewCell() override;

    void setGroup(std::shared_ptr<Group> group);
    const std::shared_ptr<Group>& group() const { return group_; }
    void setSelected(bool selected);
    bool selected() const { return selected_; }

    NSViewColor* backgroundView() const;
    QLabel* groupLabel() const;

  private:
    std::unique_ptr<Ui::GroupListViewCell> ui_;
    std::shared_ptr<Group> group_;
    bool selected_ = false;
};
