/*
 * Connects a row list to a data source that speaks in items. The public methods look up the
 * OutlineNode of an item and pass it to the inherited row operations, while the protected
 * overrides turn questions about a node into calls on the data source. Lookups such as
 * parentForItem() answer from the nodes already held and do not ask the source. The source is held
 * weakly and locked for each use; with none, there are no children or views, and opening, closing
 * and selecting are allowed.
 */
#include "ViewController/Controls/MyOutlineView.h"

#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/QtGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace geometry = ombrel::ui::geometry;

namespace {

struct SelectionColors {
    QColor start;
    QColor end;
};

const SelectionColors kActiveSelection{QColor(62, 133, 197), QColor(48, 95, 152)};
const SelectionColors kInactiveSelection{QColor(190, 190, 190), QColor(150, 150, 150)};

}  // namespace

// Defined here because the data source's header only declares MyOutlineView and cannot call it.
double MyOutlineViewDataSource::outlineViewHeightOfRowByItem(MyOutlineView& outlineView,
                                                             const OutlineItem&) {
    return outlineView.uniformRowHeight();
}

MyOutlineView::MyOutlineView(QWidget* parent) : RowListView(parent) {}

MyOutlineView::~MyOutlineView() = default;

void MyOutlineView::setDataSource(std::weak_ptr<MyOutlineViewDataSource> dataSource) {
    // Stored before the reload, so that the questions it raises go to the new source.
    dataSource_ = std::move(dataSource);
    reloadData();
}

void MyOutlineView::reloadData() {
    reloadAll();
}

void MyOutlineView::reloadItem(const OutlineItem& item) {
    reloadItem(item, false);
}

// The root stands for the whole outline and so reloads everything; an item the outline does not
// hold is ignored.
void MyOutlineView::reloadItem(const OutlineItem& item, bool reloadChildren) {
    if (item.isRoot()) {
        reloadData();
        return;
    }
    OutlineNode* node = outlineModel().nodeForItem(item);
    if (node == nullptr) {
        return;
    }
    // Whether the item can open may have changed with its data, so it is asked again before the
    // row is renewed. Without a source the old answer stays.
    if (auto source = dataSource_.lock()) {
        node->expandable = source->outlineViewIsItemExpandable(*this, item);
    }
    if (reloadChildren) {
        // The parameter hides the inherited function of the same name, so the call needs the class
        // name in front.
        RowListView::reloadChildren(*node);
    }
    reloadViews({node}, true);
}

void MyOutlineView::insertItemsAtIndexes(const IndexSet& indexes, const OutlineItem& parent,
                                         Animation animation) {
    if (OutlineNode* node = outlineModel().nodeForItem(parent)) {
        insertChildren(*node, indexes, animation);
    }
}

void MyOutlineView::removeItemsAtIndexes(const IndexSet& indexes, const OutlineItem& parent,
                                         Animation animation) {
    if (OutlineNode* node = outlineModel().nodeForItem(parent)) {
        removeChildren(*node, indexes, animation);
    }
}

void MyOutlineView::moveItemAtIndex(int fromIndex, const OutlineItem& oldParent, int toIndex,
                                    const OutlineItem& newParent) {
    OutlineNode* from = outlineModel().nodeForItem(oldParent);
    OutlineNode* to = outlineModel().nodeForItem(newParent);
    // Both parents must be known, or nothing moves; they may be the same node.
    if (from != nullptr && to != nullptr) {
        moveChild(*from, fromIndex, *to, toIndex);
    }
}

void MyOutlineView::expandItem(const OutlineItem& item) {
    expandItem(item, false);
}

void MyOutlineView::expandItem(const OutlineItem& item, bool expandChildren) {
    openOrClose(item, &MyOutlineView::expandNode, expandChildren);
}

void MyOutlineView::collapseItem(const OutlineItem& item) {
    collapseItem(item, false);
}

void MyOutlineView::collapseItem(const OutlineItem& item, bool collapseChildren) {
    openOrClose(item, &MyOutlineView::collapseNode, collapseChildren);
}

// Shared by expanding and collapsing: `change` is the node operation to run and `children` is
// handed to it unchanged. An unknown item has no effect.
void MyOutlineView::openOrClose(const OutlineItem& item,
                                void (MyOutlineView::*change)(OutlineNode&, bool), bool children) {
    OutlineNode* node = outlineModel().nodeForItem(item);
    if (node == nullptr) {
        return;
    }
    // The root is always open: for it, opening or closing means its top-level items.
    if (node->isRoot()) {
        for (const auto& child : node->children) {
            (this->*change)(*child, children);
        }
        return;
    }
    (this->*change)(*node, children);
}

bool MyOutlineView::isItemExpanded(const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    return node != nullptr && node->expanded;
}

bool MyOutlineView::isExpandable(const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    // The root is never reported as expandable, whatever its flag says.
    return node != nullptr && !node->isRoot() && node->expandable;
}

int MyOutlineView::rowForItem(const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    return node == nullptr ? -1 : node->row;
}

OutlineItem MyOutlineView::itemAtRow(int row) const {
    const OutlineNode* node = nodeAtRow(row);
    return node == nullptr ? OutlineItem() : node->item;
}

OutlineItem MyOutlineView::parentForItem(const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    // A top-level item gives the root item, and so do the root itself and an unknown item, so the
    // result alone does not tell these apart.
    return node == nullptr || node->isRoot() ? OutlineItem() : node->parent->item;
}

int MyOutlineView::childIndexForItem(const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    return node == nullptr || node->isRoot() ? -1 : node->index;
}

int MyOutlineView::levelForItem(const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    return node == nullptr ? -1 : node->level();
}

int MyOutlineView::levelForRow(int row) const {
    const OutlineNode* node = nodeAtRow(row);
    return node == nullptr ? -1 : node->level();
}

int MyOutlineView::numberOfChildrenOfItem(const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    // 0 can mean an unknown item as well as one without children.
    return node == nullptr ? 0 : static_cast<int>(node->children.size());
}

OutlineItem MyOutlineView::childOfItem(int index, const OutlineItem& item) const {
    const OutlineNode* node = outlineModel().nodeForItem(item);
    // The sign is tested first because a negative index would become a huge one in the cast below.
    if (node == nullptr || index < 0 || index >= static_cast<int>(node->children.size())) {
        return {};
    }
    return node->children[static_cast<std::size_t>(index)]->item;
}

void MyOutlineView::setIndentationPerLevel(float indentation) {
    // A negative value counts as 0, which also switches the disclosure images and their clicks
    // off.
    indentation_ = std::max(0.0F, indentation);
    updateGeometries();
    viewport()->update();
}

std::vector<OutlineModel::Child> MyOutlineView::childrenOfNode(const OutlineNode& node) {
    std::vector<OutlineModel::Child> children;
    // The locked pointer keeps the source alive through the whole loop, even if its owner lets go
    // of it meanwhile.
    auto source = dataSource_.lock();
    if (!source) {
        return children;
    }
    // A negative count is taken as none; cast as it is, it would ask reserve() for an enormous
    // size.
    const int count = std::max(0, source->outlineViewNumberOfChildrenOfItem(*this, node.item));
    children.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        OutlineItem child = source->outlineViewChildOfItem(*this, index, node.item);
        // Asked while `child` still holds its item, since the next line moves it away.
        const bool expandable = source->outlineViewIsItemExpandable(*this, child);
        children.push_back({std::move(child), expandable});
    }
    return children;
}

// The answer for one index, built the same way as in childrenOfNode(); without a source it is an
// empty child.
OutlineModel::Child MyOutlineView::childOfNode(const OutlineNode& node, int index) {
    auto source = dataSource_.lock();
    if (!source) {
        return {};
    }
    OutlineItem child = source->outlineViewChildOfItem(*this, index, node.item);
    const bool expandable = source->outlineViewIsItemExpandable(*this, child);
    return {std::move(child), expandable};
}

QWidget* MyOutlineView::viewForNode(const OutlineNode& node) {
    auto source = dataSource_.lock();
    // The row views it makes run the owner's set-up, which may reload the outline and
    // free the node: the data source keeps an item of its own to finish the row with.
    const OutlineItem item = node.item;
    return source ? source->outlineViewViewForItem(*this, item) : nullptr;
}

double MyOutlineView::heightForNode(const OutlineNode& node) {
    auto source = dataSource_.lock();
    return source ? source->outlineViewHeightOfRowByItem(*this, node.item) : uniformRowHeight();
}

bool MyOutlineView::shouldExpandNode(const OutlineNode& node) {
    auto source = dataSource_.lock();
    return !source || source->outlineViewShouldExpandItem(*this, node.item);
}

bool MyOutlineView::shouldCollapseNode(const OutlineNode& node) {
    auto source = dataSource_.lock();
    return !source || source->outlineViewShouldCollapseItem(*this, node.item);
}

// Keeps the proposed rows that the source accepts: if it refuses row 3 of {2, 3, 4}, the result is
// {2, 4}. The result can be empty.
RowListView::IndexSet MyOutlineView::selectionForProposedRows(const IndexSet& rows) {
    auto source = dataSource_.lock();
    IndexSet accepted;
    for (int row : rows) {
        if (!source || source->outlineViewShouldSelectItem(*this, itemAtRow(row))) {
            accepted.insert(accepted.end(), row);
        }
    }
    return accepted;
}

void MyOutlineView::drawSelectionOfRow(QPainter& painter, const QRect& row) {
    const SelectionColors& colors = isActive() ? kActiveSelection : kInactiveSelection;
    const QRectF shape =
        ombrel::ui::toQt(geometry::outlineSelectionRect(ombrel::ui::fromQt(QRectF(row))));
    QPainterPath rounded;
    rounded.addRoundedRect(shape, geometry::kOutlineSelectionRadius,
                           geometry::kOutlineSelectionRadius);
    QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
    fill.setColorAt(0, colors.start);
    fill.setColorAt(1, colors.end);
    // Saved and restored so that antialiasing does not carry over to whatever is drawn next with
    // this painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The line is centred on the outline and the fill comes after it, covering its inner half, so
    // only the outer half stays visible.
    painter.strokePath(rounded, QPen(colors.end, geometry::kOutlineSelectionLineWidth));
    painter.fillPath(rounded, fill);
    painter.restore();
}

void MyOutlineView::drawDecorationOfRow(QPainter& painter, const OutlineNode& node,
                                        const QRect& row) {
    // Empty for an item that cannot open, or when there is no indentation to hold the image.
    const QRect cell = disclosureRect(node, row);
    if (cell.isEmpty()) {
        return;
    }
    const QPixmap image =
        ombrel::ui::imageNamed(node.expanded ? "disclosure_open" : "disclosure_close");
    if (image.isNull()) {
        return;
    }
    // The pixmap's size is in device pixels, so it is divided by the ratio before centring: 32
    // pixels at ratio 2 show as 16, which leaves 2 on either side of a cell 20 wide.
    const QSize shown = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    painter.drawPixmap(cell.x() + (cell.width() - shown.width()) / 2,
                       cell.y() + (cell.height() - shown.height()) / 2, image);
}

// One step more than the level, leaving room for the disclosure image before the content: with a
// step of 20, a top-level row starts at 20 and its children at 40.
int MyOutlineView::indentationOfNode(const OutlineNode& node) const {
    return static_cast<int>(std::lround(indentation_ * static_cast<float>(node.level() + 1)));
}

// Tests the same rectangle the image is centred in, so the full height of the row responds, not
// just the image. Returns true for a point inside it even if the source then refuses the change.
// Only this node is opened or closed, not the ones below it.
bool MyOutlineView::pressDecorationOfRow(OutlineNode& node, QPoint point) {
    if (!disclosureRect(node, viewportRectOfRow(node.row)).contains(point)) {
        return false;
    }
    if (node.expanded) {
        collapseNode(node, false);
    } else {
        expandNode(node, false);
    }
    return true;
}

QRect MyOutlineView::disclosureRect(const OutlineNode& node, const QRect& row) const {
    if (!node.expandable || indentation_ <= 0) {
        // A null rectangle is empty and contains no point, so it stops both the drawing and the
        // press.
        return {};
    }
    // Both edges are rounded from the level rather than adding a rounded width, so neighbouring
    // levels meet exactly: with a step of 10.5, level 0 spans 0 to 11 and level 1 spans 11 to 21.
    const int left = static_cast<int>(std::lround(indentation_ * static_cast<float>(node.level())));
    const int right = indentationOfNode(node);
    return QRect(left, row.top(), right - left, row.height());
}
