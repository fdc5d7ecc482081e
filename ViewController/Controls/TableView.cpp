/*
 * Presents a flat table as a tree whose root has one child per row, so that the shared list code
 * can do the work. Requests for counts, views, heights and selections go to the data source, which
 * is held weakly and locked for each request. The source must change its data before it calls the
 * insert, remove or move methods.
 */
#include "ViewController/Controls/TableView.h"

#include <algorithm>

double TableViewDataSource::tableViewHeightOfRow(TableView& tableView, int) {
    return tableView.uniformRowHeight();
}

std::set<int> TableViewDataSource::tableViewSelectionIndexesForProposedSelection(
    TableView& tableView, const std::set<int>& proposed) {
    std::set<int> accepted;
    for (int row : proposed) {
        if (tableViewShouldSelectRow(tableView, row)) {
            // The proposed rows come in ascending order, so the end is the right hint for each
            // insertion.
            accepted.insert(accepted.end(), row);
        }
    }
    return accepted;
}

TableView::TableView(QWidget* parent) : RowListView(parent) {}

TableView::~TableView() = default;

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    reloadData();
}

void TableView::reloadData() {
    reloadAll();
}

void TableView::reloadDataForRowIndexes(const IndexSet& rows, const IndexSet& columns) {
    // Column 0 is the only one, so a request without it has nothing to reload.
    if (!columns.contains(0)) {
        return;
    }
    std::vector<OutlineNode*> nodes;
    for (int row : rows) {
        // Row numbers without a node are skipped.
        if (OutlineNode* node = nodeAtRow(row)) {
            nodes.push_back(node);
        }
    }
    // The platform keeps the heights: noteHeightOfRowsWithIndexesChanged asks for them.
    reloadViews(nodes, false);
}

void TableView::insertRowsAtIndexes(const IndexSet& rows, Animation animation) {
    insertChildren(outlineModel().root(), rows, animation);
}

void TableView::removeRowsAtIndexes(const IndexSet& rows, Animation animation) {
    removeChildren(outlineModel().root(), rows, animation);
}

void TableView::moveRowAtIndex(int from, int to) {
    OutlineNode& root = outlineModel().root();
    // Both parents are the root, since a row can only change its place among its siblings.
    moveChild(root, from, root, to);
}

std::vector<OutlineModel::Child> TableView::childrenOfNode(const OutlineNode& node) {
    auto source = dataSource_.lock();
    if (!source || !node.isRoot()) {
        return {};
    }
    // Only the number of children matters here, as they carry no content; a negative count is
    // taken as 0.
    return std::vector<OutlineModel::Child>(
        static_cast<std::size_t>(std::max(0, source->numberOfRowsInTableView(*this))));
}

OutlineModel::Child TableView::childOfNode(const OutlineNode&, int) {
    return {};
}

// The rows of a table are the root's children: a row's number is its node's index.
QWidget* TableView::viewForNode(const OutlineNode& node) {
    auto source = dataSource_.lock();
    return source ? source->tableViewViewForRow(*this, node.index) : nullptr;
}

double TableView::heightForNode(const OutlineNode& node) {
    auto source = dataSource_.lock();
    // Without a source the row falls back to the uniform height.
    return source ? source->tableViewHeightOfRow(*this, node.index) : uniformRowHeight();
}

RowListView::IndexSet TableView::selectionForProposedRows(const IndexSet& rows) {
    auto source = dataSource_.lock();
    // Without a source there is no one to object, so the proposed rows are accepted as they are.
    return source ? source->tableViewSelectionIndexesForProposedSelection(*this, rows) : rows;
}
