/*
 * Keeps a column of cells in step with a source: a reload drops surplus cells, offers each row's
 * old cell for reuse, then places, sizes and wires the cell it gets back. A row number indexes
 * cells_ and the layout alike, so both must change together.
 */
#include "ViewController/Contacts/PickerTable.h"

#include "ViewController/Contacts/PickerRowCell.h"

#include <QVBoxLayout>

PickerTable::PickerTable(QWidget* parent) : QWidget(parent), rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    // The stretch stays the last item, since cells are inserted at their row index before it; it
    // takes the spare height and keeps the rows packed at the top.
    rows_->addStretch();
}

PickerRowCell* PickerTable::cellAtRow(int row) const {
    return row >= 0 && row < numberOfRows() ? cells_[std::size_t(row)] : nullptr;
}

int PickerTable::heightOfRow(int row) const {
    PickerRowCell* cell = cellAtRow(row);
    return cell != nullptr ? cell->height() : 0;
}

void PickerTable::reloadData() {
    const int rows = source_.count ? source_.count() : 0;
    // Surplus cells go from the end, so the rows that stay keep their index: with five cells and a
    // count of three, rows 4 and 3 go.
    while (numberOfRows() > rows) {
        PickerRowCell* gone = cells_.back();
        cells_.pop_back();
        rows_->removeWidget(gone);
        gone->hide();
        // A row may go from inside its own click.
        gone->deleteLater();
    }
    for (int row = 0; row < rows; ++row) {
        PickerRowCell* reused = row < numberOfRows() ? cells_[std::size_t(row)] : nullptr;
        PickerRowCell* cell = source_.cell(row, reused);
        if (cell != reused) {
            if (reused != nullptr) {
                rows_->removeWidget(reused);
                reused->hide();
                reused->deleteLater();
            }
            if (row < numberOfRows()) {
                cells_[std::size_t(row)] = cell;
            } else {
                cells_.push_back(cell);
            }
            rows_->insertWidget(row, cell);
        }
        cell->setFixedHeight(source_.height ? source_.height(row) : cell->height());
        // The handler looks up source_ when the click comes, not now.
        cell->setClickHandler([this, row] {
            if (source_.clicked) {
                source_.clicked(row);
            }
        });
        cell->show();
    }
}
