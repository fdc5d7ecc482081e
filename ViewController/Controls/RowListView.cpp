/*
 * Shows the open part of the tree as a stack of rows, with widgets for the rows in view. The lists
 * rows_ and stack_ run in parallel, holding the node and the height of a row, and a node's own row
 * number points back into them. Structural changes count up changes_, edit tree, rows and stack,
 * then call finishChange, which sets the scroll range and runs layoutRows. That pass returns views
 * out of sight to their pools and asks the data source for missing ones. Since the answer may
 * itself change the list, changes_ is compared around the question.
 */
#include "ViewController/Controls/RowListView.h"

#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace animations = ombrel::ui::animations;

namespace {

// Names by which a running animation of a view is found again, so that letGo can stop it.
const QString kFadeAnimation = QStringLiteral("rowFade");
const QString kSlideAnimation = QStringLiteral("rowSlide");
// A data source that changes the list from inside every view it is asked for would
// keep the layout going for ever; after this many passes the rows wait for the next.
constexpr int kLayoutPasses = 4;

int rounded(double value) {
    return static_cast<int>(std::lround(value));
}

// Goes below collapsed nodes too, so that an open node inside a closed one is also remembered.
// Items are noted by identity because the nodes themselves are about to be replaced.
void collectExpanded(const OutlineNode& node, std::unordered_set<const void*>& expanded) {
    for (const auto& child : node.children) {
        if (child->expanded && !child->item.isRoot()) {
            expanded.insert(child->item.identity());
        }
        collectExpanded(*child, expanded);
    }
}

}  // namespace

RowListView::RowListView(QWidget* parent)
    : QAbstractItemView(parent), model_(new OutlineModel(this)) {
    QAbstractItemView::setModel(model_);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

RowListView::~RowListView() = default;

// Indexes are read as pointers to OutlineNode throughout this class, so those of another model
// would be misread.
void RowListView::setModel(QAbstractItemModel* model) {
    if (model != model_) {
        qWarning("A table or an outline shows its own rows; another model is ignored");
        return;
    }
    QAbstractItemView::setModel(model);
}

// In the coordinates of the whole content, before scrolling. Both edges are rounded rather than
// the height, so neighbours meet without a gap: tops of 10.4 and 20.6 give a row from 10, 11 high,
// and the next starts at 21.
QRect RowListView::rectOfRow(int row) const {
    if (row < 0 || row >= numberOfRows()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(row);
    const int top = rounded(stack_.top(index));
    return QRect(0, top, visibleSize().width(), rounded(stack_.top(index + 1)) - top);
}

// Takes a point in content coordinates and ignores its x; callers with a viewport point add the
// scroll offset first.
int RowListView::rowAtPoint(QPoint point) const {
    const std::size_t row = stack_.rowAt(point.y());
    return row < rows_.size() ? static_cast<int>(row) : -1;
}

void RowListView::scrollRowToVisible(int row) {
    if (row >= 0 && row < numberOfRows()) {
        scrollTo(indexOfRow(row), EnsureVisible);
    }
}

void RowListView::registerNib(Nib nib, const QString& identifier) {
    nibs_[identifier] = std::move(nib);
}

// Takes a view from the identifier's pool first and builds one from the nib only when none is
// left. The result is null when no nib is registered or the nib makes nothing.
TableCellView* RowListView::makeView(const QString& identifier,
                                     const std::function<void()>& awakeOwner) {
    auto& pool = pool_[identifier];
    while (!pool.empty()) {
        QPointer<TableCellView> reused = pool.back();
        pool.pop_back();
        // A pooled view may have been destroyed in the meantime; its pointer is then null and the
        // next one is tried.
        if (reused) {
            reused->prepareForReuse();
            // Noted so that askView can take the view back if the data source does not return it.
            handedOut_.push_back(reused);
            return reused;
        }
    }
    const auto nib = nibs_.find(identifier);
    if (nib == nibs_.end() || !nib->second) {
        return nullptr;
    }
    QPointer<TableCellView> made = nib->second();
    if (!made) {
        return nullptr;
    }
    made->setIdentifier(identifier);
    // Marks the cell as the list's own, which letGo reads to decide between pooling and deleting
    // it.
    made->list_ = this;
    made->setParent(viewport());
    // The view stays hidden until place has given it its geometry.
    made->hide();
    handedOut_.push_back(made);
    // Called for a newly built view only; a reused one has been through this before.
    if (awakeOwner) {
        awakeOwner();
    }
    return made;
}

QWidget* RowListView::viewAtColumn(int column, int row, bool makeIfNecessary) {
    OutlineNode* node = column == 0 ? nodeAtRow(row) : nullptr;
    if (node == nullptr) {
        return nullptr;
    }
    // A view already there is returned as it is. Without leave to make one, or after a refusal,
    // this is null.
    if (node->view || !makeIfNecessary || node->viewRefused) {
        return node->view;
    }
    const auto before = changes_;
    QWidget* view = askView(*node);
    // The rows changed during the question, so the node may no longer exist; it must not be
    // touched, and the view goes back.
    if (changes_ != before) {
        letGo(view);
        return nullptr;
    }
    if (view == nullptr) {
        node->viewRefused = true;
        return nullptr;
    }
    attach(*node, view);
    // A row out of sight gets its view placed as well, but the next layoutRows takes it back.
    place(*node);
    return view;
}

// Also finds the row for a widget deep inside a row's view, such as a button that was clicked.
int RowListView::rowForView(const QWidget* view) const {
    if (view == nullptr) {
        return -1;
    }
    for (const OutlineNode* node : shown_) {
        if (node->view && (node->view == view || node->view->isAncestorOf(view))) {
            return node->row;
        }
    }
    return -1;
}

void RowListView::enumerateAvailableRowViewsUsingBlock(
    const std::function<void(QWidget*, int)>& block) {
    // Copied before the first call, because the block may alter shown_ while it runs. The row
    // numbers passed are those from before any such change.
    std::vector<std::pair<int, QPointer<QWidget>>> available;
    for (const OutlineNode* node : shown_) {
        if (node->view && node->row >= 0) {
            available.emplace_back(node->row, node->view);
        }
    }
    std::sort(available.begin(), available.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The block may change the list: a view it let go of is skipped.
    for (const auto& [row, view] : available) {
        if (view) {
            block(view, row);
        }
    }
}

// Asks for the heights again at once, also for rows out of sight, since the scroll range depends
// on the sum of them all. Rows that do not exist are skipped.
void RowListView::noteHeightOfRowsWithIndexesChanged(const IndexSet& rows) {
    for (int row : rows) {
        if (OutlineNode* node = nodeAtRow(row)) {
            node->height = heightForNode(*node);
            stack_.setHeight(static_cast<std::size_t>(row), node->height);
        }
    }
    finishChange();
}

// The current row wins if it is selected and shown, otherwise the highest selected row: with 2 and
// 5 selected and an unselected 7 current, the answer is 5. Without a selection it is -1.
int RowListView::selectedRow() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current) && !isIndexHidden(current)) {
        return OutlineModel::nodeOf(current)->row;
    }
    const IndexSet selected = selectedRowIndexes();
    return selected.empty() ? -1 : *selected.rbegin();
}

RowListView::IndexSet RowListView::selectedRowIndexes() const {
    IndexSet rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        // A node inside a collapsed parent can still be selected in the model, but has no row to
        // report.
        if (const OutlineNode* node = OutlineModel::nodeOf(index); node->row >= 0) {
            rows.insert(node->row);
        }
    }
    return rows;
}

// Rows out of range are left out. An empty set clears the selection unless it is being extended.
void RowListView::selectRowIndexes(const IndexSet& rows, bool byExtendingSelection) {
    QItemSelection selection;
    int last = -1;
    for (int row : rows) {
        if (row >= 0 && row < numberOfRows()) {
            const QModelIndex index = indexOfRow(row);
            selection.select(index, index);
            last = row;
        }
    }
    selectionModel()->select(selection, byExtendingSelection ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::ClearAndSelect);
    if (last >= 0) {
        // Moves the current row without touching the selection just made.
        selectionModel()->setCurrentIndex(indexOfRow(last), QItemSelectionModel::NoUpdate);
    }
}

void RowListView::deselectRow(int row) {
    if (row >= 0 && row < numberOfRows()) {
        selectionModel()->select(indexOfRow(row), QItemSelectionModel::Deselect);
    }
}

void RowListView::deselectAll() {
    // The current index stays where it is, which is why selectedRow also checks that the current
    // row is selected.
    selectionModel()->clearSelection();
}

bool RowListView::isRowSelected(int row) const {
    return row >= 0 && row < numberOfRows() && selectionModel()->isSelected(indexOfRow(row));
}

void RowListView::setSelectionHighlightStyle(SelectionHighlightStyle style) {
    highlightStyle_ = style;
    viewport()->update();
}

// Decides the colour of the selection, so the focus and activation handlers below repaint whenever
// this may have changed.
bool RowListView::isActive() const {
    return hasFocus() && window()->isActiveWindow();
}

void RowListView::setUniformRowHeight(float height) {
    rowHeight_ = height;
    // Rows without a height of their own take the new one.
    IndexSet all;
    for (int row = 0; row < numberOfRows(); ++row) {
        // The rows come in ascending order, so hinting at the end spares a search for each.
        all.insert(all.end(), row);
    }
    noteHeightOfRowsWithIndexesChanged(all);
}

void RowListView::setVerticalIntercellSpacing(float spacing) {
    stack_.setSpacing(spacing);
    finishChange();
}

void RowListView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    viewport()->update();
}

OutlineNode* RowListView::nodeAtRow(int row) const {
    return row >= 0 && row < numberOfRows() ? rows_[static_cast<std::size_t>(row)] : nullptr;
}

void RowListView::reloadAll() {
    // Tells a question that may be under way further up the stack that its node is gone.
    ++changes_;
    // Taken as row numbers, because the nodes do not outlive the reload.
    const IndexSet selected = selectedRowIndexes();
    std::unordered_set<const void*> expanded;
    collectExpanded(model_->root(), expanded);
    // Works on a copy, since recycle removes nodes from shown_. The views must be back in their
    // pools before the reset frees the nodes.
    for (OutlineNode* node : std::vector<OutlineNode*>(shown_.begin(), shown_.end())) {
        recycle(*node);
    }
    // These are bare pointers into the old tree, so they go before it does.
    rows_.clear();
    stack_.assign({});
    model_->reset([&] {
        // What was open stays open, as far as the same items come back.
        std::vector<OutlineNode*> pending{&model_->root()};
        while (!pending.empty()) {
            OutlineNode& node = *pending.back();
            pending.pop_back();
            // Only the root and nodes that were open are asked for children here; the rest wait
            // until they are opened.
            model_->setChildren(node, childrenOfNode(node));
            for (const auto& child : node.children) {
                if (child->expandable && expanded.contains(child->item.identity())) {
                    child->expanded = true;
                    pending.push_back(child.get());
                }
            }
        }
    });
    insertRows(0, shownSubtree(model_->root(), false));
    // The selection keeps its rows, as far as there are still as many.
    IndexSet kept;
    // The model reset emptied the selection. If rows 1 and 6 were selected and four rows are left,
    // row 1 alone is selected again.
    for (int row : selected) {
        if (row < numberOfRows()) {
            kept.insert(row);
        }
    }
    if (!kept.empty()) {
        selectRowIndexes(kept, false);
    }
    finishChange();
}

// The indexes are the places the children end at, taken in ascending order: {1, 2} put into A, B
// gives A, new, new, B. An index beyond the children present at its turn is skipped.
void RowListView::insertChildren(OutlineNode& parent, const IndexSet& indexes,
                                 Animation animation) {
    // Children never asked for are asked for, all of them, when the parent opens.
    if (!parent.childrenLoaded) {
        return;
    }
    ++changes_;
    animation_ = animation;
    std::vector<OutlineNode*> inserted;
    for (int index : indexes) {
        if (index >= 0 && index <= static_cast<int>(parent.children.size())) {
            inserted.push_back(&model_->insertChild(parent, index, childOfNode(parent, index)));
        }
    }
    // When the parent is closed or hidden, the nodes enter the tree without rows and get them once
    // it is shown open.
    if (showsChildren(parent)) {
        for (OutlineNode* node : inserted) {
            // New siblings further on still have row -1, so rowAfter looks past them to the next
            // row already shown.
            insertRows(rowAfter(*node), shownSubtree(*node, true));
            // Makes attach fade the view in, if the row gets one during the layout that
            // finishChange runs.
            appearing_.insert(node);
        }
    }
    finishChange();
}

void RowListView::removeChildren(OutlineNode& parent, const IndexSet& indexes,
                                 Animation animation) {
    if (!parent.childrenLoaded) {
        return;
    }
    ++changes_;
    // From the highest index down, so that a removal does not shift those still to come: for {1,
    // 3}, child 3 goes first and 1 is still right.
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index) {
        if (*index < 0 || *index >= static_cast<int>(parent.children.size())) {
            continue;
        }
        OutlineNode& node = *parent.children[static_cast<std::size_t>(*index)];
        if (node.row >= 0) {
            // The fading picture is taken from the view, so this comes before the view is
            // recycled.
            if (animation != Animation::None && node.view && node.view->isVisible()) {
                fadeOut(*node.view);
            }
            // A node and its shown descendants lie in one unbroken run that ends where rowAfter
            // points.
            eraseRows(node.row, rowAfter(node) - node.row);
        }
        // shown_ and appearing_ hold bare pointers to nodes, so these are dropped before
        // removeChild frees the subtree.
        recycleSubtree(node);
        model_->removeChild(parent, *index);
    }
    finishChange();
}

void RowListView::moveChild(OutlineNode& oldParent, int from, OutlineNode& newParent, int to) {
    if (!oldParent.childrenLoaded) {
        // The node was never made: it is new where it arrives.
        insertChildren(newParent, {to}, Animation::EffectFade);
        return;
    }
    if (from < 0 || from >= static_cast<int>(oldParent.children.size())) {
        return;
    }
    // Kept to tell after the layout whether anything else changed the list meanwhile.
    const auto change = ++changes_;
    OutlineNode& node = *oldParent.children[static_cast<std::size_t>(from)];
    const QPointer<QWidget> moved = node.view;
    // The place on screen before the move, from which the slide starts.
    const int oldY = moved ? moved->y() : 0;
    if (node.row >= 0) {
        eraseRows(node.row, rowAfter(node) - node.row);
    }
    // The new parent has not asked for its children yet and will get this one from the data source
    // when it opens, so the node is dropped here.
    if (!newParent.childrenLoaded) {
        recycleSubtree(node);
        model_->removeChild(oldParent, from);
        finishChange();
        return;
    }
    // The same node moves over, so it keeps its view, its height and its open children.
    model_->moveChild(oldParent, from, newParent, to);
    if (showsChildren(newParent)) {
        insertRows(rowAfter(node), shownSubtree(node, true));
    }
    finishChange();
    // The count is compared first, because after another change the node may be gone and must not
    // be read. A view that went from y 40 to y 100 starts at offset -60. If the row landed out of
    // sight, its view was recycled and nothing slides.
    if (changes_ == change && moved && node.view == moved) {
        slide(*moved, oldY - moved->y());
    }
}

void RowListView::expandNode(OutlineNode& node, bool children) {
    ++changes_;
    // A node hidden by a closed ancestor only changes its flags; its rows follow when that
    // ancestor opens.
    if (markExpanded(node, children) && (node.isRoot() || node.row >= 0)) {
        showSubtreeAgain(node);
    }
    finishChange();
}

void RowListView::collapseNode(OutlineNode& node, bool children) {
    ++changes_;
    if (markCollapsed(node, children) && (node.isRoot() || node.row >= 0)) {
        showSubtreeAgain(node);
    }
    finishChange();
}

// Nodes and row numbers stay as they are, so changes_ is not counted up; only views, and heights
// if asked, are renewed.
void RowListView::reloadViews(const std::vector<OutlineNode*>& nodes, bool heights) {
    for (OutlineNode* node : nodes) {
        if (heights) {
            node->height = heightForNode(*node);
            if (node->row >= 0) {
                stack_.setHeight(static_cast<std::size_t>(node->row), node->height);
            }
        }
        // A refused row gets another chance: with its view gone, the layout asks for it again.
        node->viewRefused = false;
        recycle(*node);
    }
    finishChange();
}

void RowListView::reloadChildren(OutlineNode& node) {
    // Children not loaded yet will come fresh from the data source when the node opens.
    if (!node.childrenLoaded) {
        return;
    }
    ++changes_;
    std::unordered_set<const void*> expanded;
    collectExpanded(node, expanded);
    // The rows go first, while the old nodes they point to still exist; setChildren below destroys
    // those.
    if (showsChildren(node)) {
        const int first = node.isRoot() ? 0 : node.row + 1;
        eraseRows(first, rowAfter(node) - first);
    }
    for (const auto& child : node.children) {
        recycleSubtree(*child);
    }
    model_->setChildren(node, childrenOfNode(node));
    std::vector<OutlineNode*> pending{&node};
    while (!pending.empty()) {
        OutlineNode& parent = *pending.back();
        pending.pop_back();
        for (const auto& child : parent.children) {
            if (child->expandable && expanded.contains(child->item.identity())) {
                // The flag is set without asking shouldExpandNode, since the item was open before
                // the reload.
                child->expanded = true;
                loadChildren(*child);
                pending.push_back(child.get());
            }
        }
    }
    if (showsChildren(node)) {
        insertRows(node.isRoot() ? 0 : node.row + 1, shownSubtree(node, false));
    }
    finishChange();
}

// Lists the nodes in the order of their rows, depth first, going into open ones only. Children are
// pushed in reverse so that the first is popped first: A with A1 and A2, followed by B, gives A,
// A1, A2, B.
std::vector<OutlineNode*> RowListView::shownSubtree(OutlineNode& node, bool withNode) {
    std::vector<OutlineNode*> shown;
    std::vector<OutlineNode*> pending;
    if (withNode) {
        pending.push_back(&node);
    } else if (node.expanded) {
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
            pending.push_back(child->get());
        }
    }
    while (!pending.empty()) {
        OutlineNode* next = pending.back();
        pending.pop_back();
        shown.push_back(next);
        if (next->expanded) {
            for (auto child = next->children.rbegin(); child != next->children.rend(); ++child) {
                pending.push_back(child->get());
            }
        }
    }
    for (OutlineNode* row : shown) {
        // insertRows copies the heights, so they must be known by now. A height stays with its
        // node through closing and opening and is not asked for twice.
        if (row->height < 0) {
            row->height = heightForNode(*row);
        }
    }
    return shown;
}

// Being open is not enough: an open node inside a closed one has row -1 and shows nothing.
bool RowListView::showsChildren(const OutlineNode& node) {
    return node.isRoot() || (node.row >= 0 && node.expanded);
}

// Finds the row where the node's subtree ends, by looking for a later sibling with a row, then
// doing the same for each ancestor. With A, A1, A2, B as rows 0 to 3, the answer for A2 is 3,
// found through A. It works for a node without a row as well, which gives the place to insert it.
int RowListView::rowAfter(const OutlineNode& node) const {
    for (const OutlineNode* at = &node; !at->isRoot(); at = at->parent) {
        const auto& siblings = at->parent->children;
        for (auto next = static_cast<std::size_t>(at->index) + 1; next < siblings.size(); ++next) {
            if (siblings[next]->row >= 0) {
                return siblings[next]->row;
            }
        }
    }
    return numberOfRows();
}

// Expects the nodes in row order with their heights set, as shownSubtree returns them.
void RowListView::insertRows(int at, const std::vector<OutlineNode*>& nodes) {
    if (nodes.empty()) {
        return;
    }
    std::vector<double> heights;
    heights.reserve(nodes.size());
    for (const OutlineNode* node : nodes) {
        heights.push_back(node->height);
    }
    rows_.insert(rows_.begin() + at, nodes.begin(), nodes.end());
    stack_.insert(static_cast<std::size_t>(at), heights);
    // Every row from the insertion on has moved down, so its number is written anew.
    for (auto row = static_cast<std::size_t>(at); row < rows_.size(); ++row) {
        rows_[row]->row = static_cast<int>(row);
    }
}

// The views stay with their nodes here. Row -1 lies before any visible row, so the next layoutRows
// recycles them unless the node has a row again by then.
void RowListView::eraseRows(int at, int count) {
    if (count <= 0) {
        return;
    }
    const auto first = rows_.begin() + at;
    for (auto row = first; row != first + count; ++row) {
        (*row)->row = -1;
    }
    rows_.erase(first, first + count);
    stack_.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    for (auto row = static_cast<std::size_t>(at); row < rows_.size(); ++row) {
        rows_[row]->row = static_cast<int>(row);
    }
}

void RowListView::loadChildren(OutlineNode& node) {
    if (!node.childrenLoaded) {
        model_->setChildren(node, childrenOfNode(node));
    }
}

bool RowListView::markExpanded(OutlineNode& node, bool children) {
    bool changed = false;
    // The data source may refuse. The root is passed over, being open already.
    if (!node.isRoot() && !node.expanded && node.expandable && shouldExpandNode(node)) {
        loadChildren(node);
        node.expanded = true;
        changed = true;
    }
    // A node that stays closed stops the descent, so nothing below it is loaded.
    if (children && node.expanded) {
        for (const auto& child : node.children) {
            // The call stands before the or, so that it runs for each child even once something
            // has changed.
            changed = markExpanded(*child, true) || changed;
        }
    }
    return changed;
}

bool RowListView::markCollapsed(OutlineNode& node, bool children) {
    bool changed = false;
    // Unlike expanding, this also goes into closed nodes, so that nothing inside is still open
    // when they are next opened.
    if (children) {
        for (const auto& child : node.children) {
            changed = markCollapsed(*child, true) || changed;
        }
    }
    if (!node.isRoot() && node.expanded && shouldCollapseNode(node)) {
        node.expanded = false;
        changed = true;
    }
    return changed;
}

// Rebuilds the rows below the node from its present flags. Nodes that are shown before and after
// keep their views, because no layout runs in between.
void RowListView::showSubtreeAgain(OutlineNode& node) {
    const int first = node.isRoot() ? 0 : node.row + 1;
    eraseRows(first, rowAfter(node) - first);
    insertRows(first, shownSubtree(node, false));
}

void RowListView::layoutRows() {
    // Reached when a view question changes or scrolls the list. The outer call is told to make
    // another pass instead of being entered twice.
    if (layingOut_) {
        layoutAgain_ = true;
        return;
    }
    const QScopedValueRollback<bool> guard(layingOut_, true);
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        layoutAgain_ = false;
        const auto [first, end] = visibleRows();
        std::vector<OutlineNode*> leaving;
        // Views out of sight go first, so that their cells are in the pools when the rows coming
        // into sight ask for one. They are collected before recycling, which alters shown_.
        for (OutlineNode* node : shown_) {
            if (!node->view || node->row < first || node->row >= end) {
                leaving.push_back(node);
            }
        }
        for (OutlineNode* node : leaving) {
            recycle(*node);
        }
        for (int row = first; row < end && row < numberOfRows(); ++row) {
            OutlineNode& node = *rows_[static_cast<std::size_t>(row)];
            if (!node.view && !node.viewRefused) {
                const auto before = changes_;
                QWidget* view = askView(node);
                if (changes_ != before) {
                    // The rows changed under the question: `node` may be gone.
                    letGo(view);
                    layoutAgain_ = true;
                    break;
                }
                if (view == nullptr) {
                    node.viewRefused = true;
                    continue;
                }
                attach(node, view);
            }
            // Views that were there already are placed again too, since the scroll offset or the
            // width may have changed.
            if (node.view) {
                place(node);
            }
        }
        if (!layoutAgain_) {
            break;
        }
    }
}

// The second number is one past the last visible row.
std::pair<int, int> RowListView::visibleRows() const {
    const double top = verticalOffset();
    const auto [first, end] = stack_.rowsIn(top, top + visibleSize().height());
    return {static_cast<int>(first), static_cast<int>(end)};
}

QSize RowListView::visibleSize() const {
    // The viewport's size once laid out, known before the list is first shown.
    QSize size = maximumViewportSize();
    const Qt::ScrollBarPolicy policy = verticalScrollBarPolicy();
    // Works out in advance whether the scroll bar will show, as the rows need their final width
    // now. A transient bar lies over the content and takes no width.
    const bool scrolls = policy == Qt::ScrollBarAlwaysOn ||
                         (policy == Qt::ScrollBarAsNeeded && stack_.totalHeight() > size.height());
    if (scrolls &&
        !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, verticalScrollBar())) {
        size.rwidth() -= verticalScrollBar()->sizeHint().width();
    }
    return size;
}

QWidget* RowListView::askView(OutlineNode& node) {
    std::vector<QPointer<TableCellView>> outer;
    // A question can lead to another one inside it. Each gets its own list of views handed out, so
    // that the inner one does not take back views the outer still needs.
    outer.swap(handedOut_);
    QWidget* view = viewForNode(node);
    // Views made for the question and not given back go back to their pools.
    for (const QPointer<TableCellView>& handed : handedOut_) {
        if (handed && handed != view) {
            letGo(handed);
        }
    }
    handedOut_.swap(outer);
    return view;
}

void RowListView::attach(OutlineNode& node, QWidget* view) {
    // A view that shows another row leaves it.
    for (OutlineNode* other : shown_) {
        if (other->view == view) {
            other->view = nullptr;
            // The loop must end here, as the erase has invalidated its iterator.
            shown_.erase(other);
            break;
        }
    }
    // A view of the list's own that the data source took back from its pool unasked.
    if (auto* cell = qobject_cast<TableCellView*>(view); cell != nullptr && cell->list_ == this) {
        // Left in the pool, the cell could be handed to a second row while this one shows it.
        std::erase(pool_[cell->identifier()], cell);
    }
    if (view->parentWidget() != viewport()) {
        view->setParent(viewport());
    }
    node.view = view;
    node.slide = 0;
    shown_.insert(&node);
    if (animation_ != Animation::None && appearing_.contains(&node)) {
        fadeIn(*view);
    }
}

// Needs a node that has both a view and a row.
void RowListView::place(OutlineNode& node) {
    const QRect row = viewportRectOfRow(node.row);
    const int x = indentationOfNode(node);
    const auto index = static_cast<std::size_t>(node.row);
    // Measured to the end of the row's own height, so the spacing to the next row stays free,
    // unlike in rectOfRow.
    const int height =
        rounded(stack_.top(index) + stack_.height(index)) - rounded(stack_.top(index));
    // An indentation wider than the list gives a width of 0 rather than a negative one.
    node.view->setGeometry(x, row.y() + rounded(node.slide), std::max(0, row.width() - x), height);
    // Asks for the view's own hidden state; isVisible would also be false while the list itself is
    // not on screen.
    if (node.view->isHidden()) {
        node.view->show();
    }
}

void RowListView::recycle(OutlineNode& node) {
    QWidget* view = node.view;
    node.view = nullptr;
    node.slide = 0;
    shown_.erase(&node);
    if (view != nullptr) {
        letGo(view);
    }
}

void RowListView::letGo(QWidget* view) {
    if (view == nullptr) {
        return;
    }
    // An animation left running would go on changing the view after it has moved to another row,
    // and one stopped halfway leaves it half transparent, hence the alpha of 1.
    animations::stop(view, kFadeAnimation);
    animations::stop(view, kSlideAnimation);
    ombrel::ui::setViewAlpha(*view, 1);
    view->hide();
    auto* cell = qobject_cast<TableCellView*>(view);
    if (cell == nullptr || cell->list_ != this) {
        // Views that makeView did not make are not reused. Deletion waits for the event loop, so a
        // view can be let go from inside its own event handler.
        view->deleteLater();
        return;
    }
    auto& pool = pool_[cell->identifier()];
    // A cell pooled twice would later be handed to two rows at once.
    if (std::find(pool.begin(), pool.end(), cell) == pool.end()) {
        pool.emplace_back(cell);
    }
}

// Climbs from each shown node towards the root instead of walking the subtree, so the cost follows
// the number of views and not the size of the branch.
void RowListView::recycleSubtree(const OutlineNode& subtree) {
    std::vector<OutlineNode*> inside;
    for (OutlineNode* node : shown_) {
        for (const OutlineNode* at = node; at != nullptr; at = at->parent) {
            if (at == &subtree) {
                inside.push_back(node);
                break;
            }
        }
    }
    for (OutlineNode* node : inside) {
        recycle(*node);
    }
    for (const auto& child : subtree.children) {
        appearing_.erase(child.get());
    }
    appearing_.erase(&subtree);
}

void RowListView::fadeIn(QWidget& view) {
    const QPointer<QWidget> target(&view);
    // Set at once, so that the view does not flash up before the first step of the animation.
    ombrel::ui::setViewAlpha(view, 0);
    animations::animate(&view, kFadeAnimation, 0, 1, ombrel::ui::UiSettings::current().rowAnimation,
                        [target](double alpha) {
                            if (target) {
                                ombrel::ui::setViewAlpha(*target, alpha);
                            }
                        });
}

void RowListView::fadeOut(QWidget& view) {
    const auto duration = ombrel::ui::UiSettings::current().rowAnimation;
    // With row animations scaled to nothing, no picture is made.
    if (animations::scaled(duration) <= std::chrono::milliseconds::zero()) {
        return;
    }
    // The row is gone at once; a picture of it fades where it stood.
    auto* ghost = new QLabel(viewport());
    // Clicks go through the picture to the rows that have moved up beneath it.
    ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    ghost->setPixmap(view.grab());
    ghost->setGeometry(view.geometry());
    ghost->show();
    ghost->raise();
    const QPointer<QLabel> target(ghost);
    animations::animate(
        ghost, kFadeAnimation, 1, 0, duration,
        [target](double alpha) {
            if (target) {
                ombrel::ui::setViewAlpha(*target, alpha);
            }
        },
        [target] {
            // The picture belongs to no row and layoutRows does not know it, so it has to remove
            // itself at the end.
            if (target) {
                target->deleteLater();
            }
        });
}

void RowListView::slide(QWidget& view, double offset) {
    if (offset == 0) {
        return;
    }
    // List and view may both be destroyed while the animation runs, so each is checked at every
    // step.
    const QPointer<RowListView> self(this);
    const QPointer<QWidget> target(&view);
    animations::animate(&view, kSlideAnimation, offset, 0,
                        ombrel::ui::UiSettings::current().rowAnimation,
                        [self, target](double value) {
                            if (self && target) {
                                self->slideView(target, value);
                            }
                        });
}

// Looks the node up by its view at each step, because a node kept by the animation might be freed
// meanwhile. Once the view is recycled no node matches and the step does nothing.
void RowListView::slideView(const QWidget* view, double offset) {
    for (OutlineNode* node : shown_) {
        if (node->view == view) {
            node->slide = offset;
            place(*node);
            return;
        }
    }
}

void RowListView::finishChange() {
    // Lays out the rows, and attach reads appearing_ and animation_ while that happens. They are
    // cleared only afterwards, so rows that scroll into sight later do not fade in.
    updateGeometries();
    viewport()->update();
    appearing_.clear();
    animation_ = Animation::None;
}

QModelIndex RowListView::indexOfRow(int row) const {
    const OutlineNode* node = nodeAtRow(row);
    return node == nullptr ? QModelIndex() : model_->indexOf(*node);
}

QRect RowListView::viewportRectOfRow(int row) const {
    return rectOfRow(row).translated(0, -verticalOffset());
}

QRect RowListView::visualRect(const QModelIndex& index) const {
    const OutlineNode* node = index.isValid() ? OutlineModel::nodeOf(index) : nullptr;
    return node == nullptr || node->row < 0 ? QRect() : viewportRectOfRow(node->row);
}

void RowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const OutlineNode* node = index.isValid() ? OutlineModel::nodeOf(index) : nullptr;
    if (node == nullptr || node->row < 0) {
        return;
    }
    const QRect row = rectOfRow(node->row);
    const int height = visibleSize().height();
    const int top = verticalOffset();
    int value = top;
    switch (hint) {
        case PositionAtTop:
            value = row.top();
            break;
        case PositionAtBottom:
            // QRect's bottom is the last pixel inside, hence the 1: a row from 300, 40 high, in a
            // view 200 high gives 339 + 1 - 200 = 140.
            value = row.bottom() + 1 - height;
            break;
        case PositionAtCenter:
            value = row.center().y() - height / 2;
            break;
        case EnsureVisible:
            // A row already in full view leaves the offset alone; otherwise the list scrolls just
            // far enough.
            if (row.top() < top) {
                value = row.top();
            } else if (row.bottom() + 1 > top + height) {
                value = row.bottom() + 1 - height;
            }
            break;
    }
    verticalScrollBar()->setValue(value);
}

QModelIndex RowListView::indexAt(const QPoint& point) const {
    return indexOfRow(rowAtPoint(point + QPoint(0, verticalOffset())));
}

QModelIndex RowListView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const QModelIndex current = currentIndex();
    // With no current row, or a hidden one, this is -1, so moving down starts at row 0.
    const int row = current.isValid() ? OutlineModel::nodeOf(current)->row : -1;
    const int last = numberOfRows() - 1;
    // Counted from the top of the list: rows 20 high in a view of 210 make a page of 10. It is at
    // least 1, so that the page keys always move.
    const int page =
        std::max(1, rowAtPoint(QPoint(0, visibleSize().height())) - rowAtPoint(QPoint(0, 0)));
    int next = row;
    switch (action) {
        case MoveUp:
        case MovePrevious:
            next = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            next = row + 1;
            break;
        case MoveHome:
            next = 0;
            break;
        case MoveEnd:
            next = last;
            break;
        case MovePageUp:
            next = row - page;
            break;
        case MovePageDown:
            next = row + page;
            break;
        default:
            break;
    }
    // For an empty list last is -1; the inner max keeps the clamp's bounds in order, and row 0
    // then gives an invalid index.
    return indexOfRow(std::clamp(next, 0, std::max(0, last)));
}

int RowListView::verticalOffset() const {
    return verticalScrollBar()->value();
}

bool RowListView::isIndexHidden(const QModelIndex& index) const {
    const OutlineNode* node = index.isValid() ? OutlineModel::nodeOf(index) : nullptr;
    return node == nullptr || node->row < 0;
}

void RowListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (command == QItemSelectionModel::NoUpdate) {
        // Nothing will change: the data source is not asked about rows it will not get.
        return;
    }
    const double top = rect.top() + verticalOffset();
    // A plain click can come with an empty rectangle, so at least one pixel is searched.
    const auto [first, end] = stack_.rowsIn(top, top + std::max(1, rect.height()));
    IndexSet proposed;
    for (auto row = first; row < end; ++row) {
        proposed.insert(proposed.end(), static_cast<int>(row));
    }
    const IndexSet accepted = selectionForProposedRows(proposed);
    // An empty answer to an empty proposal is no refusal: a click below the last row goes on and
    // can clear the selection.
    if (accepted.empty() && !proposed.empty()) {
        // Refused: the selection stays as it was.
        return;
    }
    QItemSelection selection;
    for (int row : accepted) {
        // The data source may answer with rows other than those proposed; any that do not exist
        // are dropped.
        if (const QModelIndex index = indexOfRow(row); index.isValid()) {
            selection.select(index, index);
        }
    }
    selectionModel()->select(selection, command);
}

QRegion RowListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QModelIndex& index : selection.indexes()) {
        region += visualRect(index);
    }
    return region;
}

QItemSelectionModel::SelectionFlags RowListView::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    const auto command = QAbstractItemView::selectionCommand(index, event);
    // Keys select without a rectangle: the data source is asked here. Clicks are asked
    // once, in setSelection.
    if (event != nullptr && event->type() == QEvent::KeyPress && index.isValid() &&
        command.testFlag(QItemSelectionModel::Select)) {
        const int row = OutlineModel::nodeOf(index)->row;
        // The question is not const, but Qt's hook is.
        if (const_cast<RowListView*>(this)->selectionForProposedRows({row}).empty()) {
            return QItemSelectionModel::NoUpdate;
        }
    }
    return command;
}

void RowListView::updateGeometries() {
    const QSize visible = visibleSize();
    QScrollBar& bar = *verticalScrollBar();
    bar.setSingleStep(std::max(1, rounded(rowHeight_)));
    bar.setPageStep(visible.height());
    // Content 1000 high in a view of 300 scrolls to 700, and content that fits gives 0. The total
    // is rounded up so that a last part of a pixel can be reached.
    bar.setRange(0,
                 std::max(0, static_cast<int>(std::ceil(stack_.totalHeight())) - visible.height()));
    QAbstractItemView::updateGeometries();
    // Comes after the range is set, since that can pull the scroll value back and so change which
    // rows are in sight.
    layoutRows();
}

void RowListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    // A selected row that goes takes its selection with it. The item view would move
    // the current row, and with it the single selection, to a neighbour the user never
    // chose.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.parent() == parent && current.row() >= start &&
        current.row() <= end) {
        // NoUpdate leaves the selection itself to the selection model, which drops removed rows on
        // its own.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void RowListView::scrollContentsBy(int dx, int dy) {
    QAbstractItemView::scrollContentsBy(dx, dy);
    // The row views are not shifted by the scrolled distance but placed anew from the offset, and
    // rows coming into sight get their views.
    layoutRows();
}

QSize RowListView::viewportSizeHint() const {
    return QSize(visibleSize().width(), static_cast<int>(std::ceil(stack_.totalHeight())));
}

// Paints from the bottom up: background, fill colour, then selection and decoration row by row.
// The row views are child widgets and lie above it all.
void RowListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect clip = event->rect();
    drawBackgroundInClipRect(painter, clip);
    if (backgroundColor_.alpha() > 0) {
        painter.fillRect(clip, backgroundColor_);
    }
    const double top = clip.top() + verticalOffset();
    const auto [first, end] = stack_.rowsIn(top, top + clip.height());
    for (auto row = static_cast<int>(first); row < static_cast<int>(end); ++row) {
        const QRect rect = viewportRectOfRow(row);
        if (highlightStyle_ != SelectionHighlightStyle::None && isRowSelected(row)) {
            drawSelectionOfRow(painter, rect);
        }
        drawDecorationOfRow(painter, *rows_[static_cast<std::size_t>(row)], rect);
    }
}

// Whatever is drawn here lies under the background colour, so an opaque colour covers it.
void RowListView::drawBackgroundInClipRect(QPainter&, const QRect&) {}

void RowListView::drawSelectionOfRow(QPainter& painter, const QRect& row) {
    painter.fillRect(row, palette().color(isActive() ? QPalette::Active : QPalette::Inactive,
                                          QPalette::Highlight));
}

void RowListView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The decoration gets a left press before Qt does; if it takes the press, the row is neither
    // selected nor made current.
    if (OutlineNode* node = nodeAtRow(rowAtPoint(at + QPoint(0, verticalOffset())));
        node != nullptr && event->button() == Qt::LeftButton && pressDecorationOfRow(*node, at)) {
        event->accept();
        return;
    }
    QAbstractItemView::mousePressEvent(event);
}

void RowListView::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    viewport()->update();
}

void RowListView::focusOutEvent(QFocusEvent* event) {
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

void RowListView::changeEvent(QEvent* event) {
    // The window became active or inactive, which changes the colour of the selection even though
    // the focus stays.
    if (event->type() == QEvent::ActivationChange) {
        viewport()->update();
    }
    QAbstractItemView::changeEvent(event);
}
