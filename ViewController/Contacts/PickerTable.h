#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class PickerRowCell;
class QVBoxLayout;

// The one-column table of a small picker (a handful of rows, shown whole): rows of
// the heights the picker gives, each a row cell that the picker makes and the table
// keeps for its row, so a reload refills the cells it has and makes only the ones it
// lacks. It draws no selection of its own; it keeps the selected row for the picker.
// Main thread.
class PickerTable : public QWidget {
    Q_OBJECT

  public:
    struct Source {
        std::function<int()> count;
        // The cell for a row: `reused` is the row's cell of an earlier reload, or none.
        std::function<PickerRowCell*(int row, PickerRowCell* reused)> cell;
        std::function<int(int row)> height;
        // A click on a row's cell.
        std::function<void(int row)> clicked;
    };

    explicit PickerTable(QWidget* parent = nullptr);

    void setSource(Source source) { source_ = std::move(source); }
    void reloadData();
    int numberOfRows() const { return static_cast<int>(cells_.size()); }
    PickerRowCell* cellAtRow(int row) const;
    int heightOfRow(int row) const;

    const std::optional<int>& selectedRow() const { return selectedRow_; }
    void selectRow(int row) { selectedRow_ = row; }
    void deselectAll() { selectedRow_.reset(); }

  private:
    Source source_;
    QVBoxLayout* rows_;
    std::vector<PickerRowCell*> cells_;
    std::optional<int> selectedRow_;
};
