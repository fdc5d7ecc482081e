#pragma once

#include <set>

class TableView;
class QWidget;

// What a table asks of its screen: the number of rows, the view and height of each,
// and which rows a click may select. A row's height is asked once, when the row is
// first shown, and again when the screen notes that it changed.
class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfRowsInTableView(TableView& tableView) = 0;
    // The row view, made with makeViewWithIdentifier as a rule; none leaves the row empty.
    virtual QWidget* tableViewViewForRow(TableView& tableView, int row) = 0;
    // The table's uniform row height unless answered.
    virtual double tableViewHeightOfRow(TableView& tableView, int row);
    virtual bool tableViewShouldSelectRow(TableView&, int) { return true; }
    // The rows a click selects of those it proposes; by default those that
    // tableViewShouldSelectRow allows. An empty answer leaves the selection as it was.
    virtual std::set<int> tableViewSelectionIndexesForProposedSelection(
        TableView& tableView, const std::set<int>& proposed);
};
