#pragma once

#include "ViewController/Controls/RowListView.h"
#include "ViewController/Controls/TableViewDataSource.h"

#include <memory>

// A table: rows by number in one column, each row a view of its own, on the list's
// plain background. MyTableView adds the row bands of the import lists.
//
// How a screen uses it:
//
//   table->registerNib([this] { return makeContactsCell(); }, "ContactsCell");
//   table->setDataSource(weakAs<ImportContactsViewController>());
//
//   // TableViewDataSource:
//   int numberOfRowsInTableView(TableView&) override { return rows_.size(); }
//   QWidget* tableViewViewForRow(TableView& table, int row) override {
//       auto* cell = static_cast<ContactsCellView*>(
//           table.makeViewWithIdentifier("ContactsCell", this));
//       cell->setProfile(rows_[row]);
//       return cell;
//   }
//   double tableViewHeightOfRow(TableView&, int) override { return 34; }
//
// makeViewWithIdentifier hands out a view whose row let it go (after its
// prepareForReuse) or makes one with the nib, and then runs the owner's awakeFromNib.
// Views exist for the rows on screen only. The data source changes first, then tells
// the table: reloadData() asks for everything again; insertRowsAtIndexes({row},
// Animation::SlideUp), removeRowsAtIndexes and moveRowAtIndex(from, to) (`to` being
// the row it ends at) change those rows only; reloadDataForRowIndexes({row}, {0}) gives
// rows new views, noteHeightOfRowsWithIndexesChanged({row}) new heights (a chat bubble
// that grew). A button in a row finds its row with rowForView(button). Main thread only.
class TableView : public RowListView {
    Q_OBJECT

  public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Reloads the table from the new data source.
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }

    void reloadData();
    // New views for the rows; the table has the one column 0.
    void reloadDataForRowIndexes(const IndexSet& rows, const IndexSet& columns);
    void insertRowsAtIndexes(const IndexSet& rows, Animation animation);
    void removeRowsAtIndexes(const IndexSet& rows, Animation animation);
    void moveRowAtIndex(int from, int to);

  protected:
    std::vector<OutlineModel::Child> childrenOfNode(const OutlineNode& node) override;
    OutlineModel::Child childOfNode(const OutlineNode& node, int index) override;
    QWidget* viewForNode(const OutlineNode& node) override;
    double heightForNode(const OutlineNode& node) override;
    IndexSet selectionForProposedRows(const IndexSet& rows) override;

  private:
    std::weak_ptr<TableViewDataSource> dataSource_;
};
