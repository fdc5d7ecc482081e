#pragma once

#include "ViewController/Contacts/PresenceListDelegate.h"

#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

class PickerTable;
class PresenceListViewCell;

namespace Ui {
class PresenceListViewController;
}

// The own-presence picker of the home screen's popover, from
// "PresenceListViewController.ui": the rows available, away, busy, appear offline, a
// separator, log out and quit. It widens itself, never narrows, to the widest row
// name met, and hands the row picked to its delegate, which does the work. Main thread.
class PresenceListViewController : public QWidget {
    Q_OBJECT

  public:
    static constexpr std::array<std::int32_t, 7> kPresences{1, 2, 3, 4, 5, 0, 6};
    static constexpr int kRowHeight = 24;
    static constexpr int kSeparatorHeight = 3;
    // The picker's height once it has widened to a wide name.
    static constexpr int kWidenedHeight = 155;

    // `deselectDelay`: how long a picked row stays selected.
    explicit PresenceListViewController(
        std::chrono::milliseconds deselectDelay = std::chrono::seconds(1),
        QWidget* parent = nullptr);
    ~PresenceListViewController() override;

    // Not kept alive by the picker.
    void setDelegate(std::weak_ptr<PresenceListDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    void reloadData();
    PickerTable* presenceTableView() const;
    PresenceListViewCell* cellAtRow(int row) const;
    int maxWidth() const { return maxWidth_; }

    // The table's data source and delegate.
    int numberOfRowsInTableView() const { return static_cast<int>(kPresences.size()); }
    PresenceListViewCell* tableViewViewForRow(int row, PresenceListViewCell* reused);
    static int tableViewHeightOfRow(int row);
    // The user's click proposes `row`: the delegate hears its presence, and the
    // selection, accepted, is cleared after the delay.
    void tableViewSelectionForProposedRow(int row);

  private:
    std::unique_ptr<Ui::PresenceListViewController> ui_;
    std::weak_ptr<PresenceListDelegate> delegate_;
    std::chrono::milliseconds deselectDelay_;
    int maxWidth_ = 0;
};
