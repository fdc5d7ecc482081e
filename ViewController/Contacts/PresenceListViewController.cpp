/*
 * Fills the presence table from the fixed kPresences order and passes a picked row on as its
 * presence number. The constructor wires the table to this object and loads it; from then on the
 * table calls back for count, cells, heights and clicks. Filling a cell also measures it, and a
 * name too wide for the picker widens the table and the picker through maxWidth_, which later
 * cells then follow.
 */
#include "ViewController/Contacts/PresenceListViewController.h"

#include "ViewController/Contacts/PresenceListViewCell.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Shell/Animations.h"
#include "ui_PresenceListViewController.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>

namespace {

// What a row's name needs beyond the label's right edge.
constexpr float kTrailingMargin = 13;

}  // namespace

PresenceListViewController::PresenceListViewController(std::chrono::milliseconds deselectDelay,
                                                       QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::PresenceListViewController>()),
      deselectDelay_(deselectDelay) {
    ui_->setupUi(this);
    // The picker gives itself its size, also when it is a window of its own.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    ui_->presenceTableView->setSource({
        [this] { return numberOfRowsInTableView(); },
        [this](int row, PickerRowCell* reused) {
            return tableViewViewForRow(row, qobject_cast<PresenceListViewCell*>(reused));
        },
        [](int row) { return tableViewHeightOfRow(row); },
        [this](int row) { tableViewSelectionForProposedRow(row); },
    });
    // The source must be set before this first load, or the table would count no rows.
    reloadData();
}

PresenceListViewController::~PresenceListViewController() = default;

PickerTable* PresenceListViewController::presenceTableView() const {
    return ui_->presenceTableView;
}

PresenceListViewCell* PresenceListViewController::cellAtRow(int row) const {
    return qobject_cast<PresenceListViewCell*>(ui_->presenceTableView->cellAtRow(row));
}

void PresenceListViewController::reloadData() {
    ui_->presenceTableView->reloadData();
}

// The row indexes kPresences unchecked, so it must lie between 0 and 6. Row 4 holds the separator
// and gets 3; the others get 24, which makes 6 × 24 + 3 = 147 in all.
int PresenceListViewController::tableViewHeightOfRow(int row) {
    return kPresences[std::size_t(row)] == PresenceListViewCell::kSeparator ? kSeparatorHeight
                                                                            : kRowHeight;
}

PresenceListViewCell* PresenceListViewController::tableViewViewForRow(
    int row, PresenceListViewCell* reused) {
    PresenceListViewCell* cell = reused != nullptr ? reused : new PresenceListViewCell();
    cell->setType(kPresences[std::size_t(row)]);
    QLabel* label = cell->presenceLabel();
    // The label's place in the row, as the row's layout puts it.
    cell->resize(width(), tableViewHeightOfRow(row));
    // Layouts are normally applied later, from the event loop; activating this one now makes
    // label->x() below valid for the measurement.
    cell->layout()->activate();
    const float needed = static_cast<float>(label->x()) +
                         static_cast<float>(label->sizeHint().width()) + kTrailingMargin;
    // With a label at x 30 and a name 120 wide, 30 + 120 + 13 = 163 is needed; a picker 150 wide
    // grows to 163, and from then on only a name needing more than 163 widens it again.
    if (needed > static_cast<float>(width())) {
        maxWidth_ = static_cast<int>(needed);
        ui_->presenceTableView->setFixedWidth(maxWidth_);
        ui_->presenceTableView->resize(maxWidth_, kWidenedHeight);
        resize(maxWidth_, kWidenedHeight);
    }
    // The separator gets the full row height here too, but the table fixes the cell's height from
    // tableViewHeightOfRow right after this returns, which brings it back to 3.
    if (maxWidth_ > 0) {
        cell->backgroundView()->resize(maxWidth_, kRowHeight);
        cell->resize(maxWidth_, kRowHeight);
    }
    return cell;
}

void PresenceListViewController::tableViewSelectionForProposedRow(int row) {
    if (row < 0 || row >= numberOfRowsInTableView()) {
        return;
    }
    PickerTable* table = ui_->presenceTableView;
    // If the delegate is gone, the pick is not reported, yet the row is still selected and cleared
    // as usual.
    if (auto delegate = delegate_.lock()) {
        delegate->presenceListWantChangePresence(kPresences[std::size_t(row)]);
    }
    // The delayed call may come after the table has been destroyed; the guarded pointer is null by
    // then and the call does nothing.
    QPointer<PickerTable> guarded(table);
    ombrel::ui::animations::after(table, deselectDelay_, [guarded] {
        if (guarded) {
            guarded->deselectAll();
        }
    });
    table->selectRow(row);
}
