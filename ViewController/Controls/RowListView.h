#pragma once

#include "ViewController/Controls/OutlineModel.h"
#include "ViewController/Controls/TableCellView.h"
#include "ViewController/Geometry/RowStack.h"

#include <QAbstractItemView>
#include <QColor>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

// What MyTableView and MyOutlineView share: rows of their own heights, each shown by a
// row view that the data source gives, over a tree model (OutlineModel) that the Qt item
// view machinery selects and navigates in.
//
// Row views exist for the rows on screen only. A view made with makeViewWithIdentifier
// goes back to its identifier's pool when its row scrolls away, is reloaded or removed,
// and the next makeViewWithIdentifier of that identifier hands it out again after its
// prepareForReuse. A view the data source made itself belongs to the list from then
// on, which deletes it when its row lets it go.
//
// Changes of single rows (insert, remove, move, a new height) touch those rows and the
// rows on screen, never the whole list; reloadData asks the data source for everything
// again. The data source may change the list from inside its view callback (a row made
// runs the owner's set-up, which may reload): the list then lays its rows out again.
// Main thread only.
class RowListView : public QAbstractItemView {
    Q_OBJECT
    Q_PROPERTY(float uniformRowHeight READ uniformRowHeight WRITE setUniformRowHeight)
    Q_PROPERTY(float verticalIntercellSpacing READ verticalIntercellSpacing WRITE
                   setVerticalIntercellSpacing)

  public:
    using IndexSet = std::set<int>;
    // Makes a new row view for one identifier, wired to the owner that registered it.
    using Nib = std::function<TableCellView*()>;

    // How rows come and go. The platform's slides are drawn as fades; a moved row
    // slides to its new place whatever the option.
    enum class Animation {
        None = 0x0,
        EffectFade = 0x1,
        EffectGap = 0x2,
        SlideUp = 0x10,
        SlideDown = 0x20,
        SlideLeft = 0x30,
        SlideRight = 0x40,
    };
    enum class SelectionHighlightStyle { None = -1, Regular = 0 };

    explicit RowListView(QWidget* parent = nullptr);
    ~RowListView() override;

    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    // In the list's own coordinates: top-down from the first row, whatever the scrolling.
    // A row's rectangle holds the spacing under it.
    QRect rectOfRow(int row) const;
    // -1 where there is no row.
    int rowAtPoint(QPoint point) const;
    void scrollRowToVisible(int row);

    // Row views.
    void registerNib(Nib nib, const QString& identifier);
    // A view of the identifier: one whose row let it go, prepared for reuse, or a new
    // one from the registered nib, after which the owner's awakeFromNib runs again (the
    // owner's interface file was loaded once more). None for an identifier never
    // registered.
    template <typename Owner>
    TableCellView* makeViewWithIdentifier(const QString& identifier, Owner* owner) {
        if constexpr (requires { owner->awakeFromNib(); }) {
            return makeView(identifier, [owner] {
                if (owner != nullptr) {
                    owner->awakeFromNib();
                }
            });
        } else {
            return makeView(identifier, {});
        }
    }
    TableCellView* makeViewWithIdentifier(const QString& identifier, std::nullptr_t) {
        return makeView(identifier, {});
    }
    // The row's view (the list has one column, 0); with `makeIfNecessary` a row off
    // screen gets one until the next layout. None past the rows or without a view.
    QWidget* viewAtColumn(int column, int row, bool makeIfNecessary);
    // The row that shows the view or holds it somewhere inside its row view; -1 else.
    int rowForView(const QWidget* view) const;
    // Every row view the list holds, with its row: the rows on screen.
    void enumerateAvailableRowViewsUsingBlock(const std::function<void(QWidget*, int)>& block);
    // Asks the data source for the heights of these rows again.
    void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);

    // Selection, by row. A click proposes the row under it, which the data source may
    // refuse (see the subclasses); selecting from code asks nobody.
    int selectedRow() const;
    IndexSet selectedRowIndexes() const;
    void selectRowIndexes(const IndexSet& rows, bool byExtendingSelection);
    void deselectRow(int row);
    void deselectAll();
    bool isRowSelected(int row) const;
    SelectionHighlightStyle selectionHighlightStyle() const { return highlightStyle_; }
    void setSelectionHighlightStyle(SelectionHighlightStyle style);
    // The first responder of the window that has the keyboard: the selection's look.
    bool isActive() const;

    // The height of a row the data source gives none for, and the spacing under every row.
    void setUniformRowHeight(float height);
    float uniformRowHeight() const { return rowHeight_; }
    void setVerticalIntercellSpacing(float spacing);
    float verticalIntercellSpacing() const { return static_cast<float>(stack_.spacing()); }
    // Drawn over the list's own background; clear unless set.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }

    // The list shows its own model only.
    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

  protected:
    // The data source, as the subclass asks it.
    virtual std::vector<OutlineModel::Child> childrenOfNode(const OutlineNode& node) = 0;
    virtual OutlineModel::Child childOfNode(const OutlineNode& node, int index) = 0;
    virtual QWidget* viewForNode(const OutlineNode& node) = 0;
    virtual double heightForNode(const OutlineNode& node) = 0;
    virtual bool shouldExpandNode(const OutlineNode&) { return true; }
    virtual bool shouldCollapseNode(const OutlineNode&) { return true; }
    // The rows a click selects, of the rows it proposes.
    virtual IndexSet selectionForProposedRows(const IndexSet& rows) { return rows; }

    // Drawing, in the viewport's coordinates, beneath the row views.
    virtual void drawBackgroundInClipRect(QPainter& painter, const QRect& clip);
    virtual void drawSelectionOfRow(QPainter& painter, const QRect& row);
    virtual void drawDecorationOfRow(QPainter&, const OutlineNode&, const QRect&) {}
    // Where the row's view starts across the row.
    virtual int indentationOfNode(const OutlineNode&) const { return 0; }
    // A press on the row's decoration (a disclosure button); true when it acted.
    virtual bool pressDecorationOfRow(OutlineNode&, QPoint) { return false; }

    OutlineModel& outlineModel() { return *model_; }
    const OutlineModel& outlineModel() const { return *model_; }
    OutlineNode* nodeAtRow(int row) const;
    QModelIndex indexOfRow(int row) const;
    // rectOfRow where the row stands on screen, in the viewport's coordinates.
    QRect viewportRectOfRow(int row) const;

    // The tree's changes behind the subclasses' operations.
    void reloadAll();
    void insertChildren(OutlineNode& parent, const IndexSet& indexes, Animation animation);
    void removeChildren(OutlineNode& parent, const IndexSet& indexes, Animation animation);
    void moveChild(OutlineNode& oldParent, int from, OutlineNode& newParent, int to);
    // Expands or collapses the node (the root stands for every top-level node) and,
    // with `children`, everything under it, each as shouldExpand/shouldCollapse allow.
    void expandNode(OutlineNode& node, bool children);
    void collapseNode(OutlineNode& node, bool children);
    // The nodes get new views; with `heights` the data source is asked for their heights.
    void reloadViews(const std::vector<OutlineNode*>& nodes, bool heights);
    // The node's children asked for again; what stays expanded keeps expanded.
    void reloadChildren(OutlineNode& node);

    // QAbstractItemView.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void updateGeometries() override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    TableCellView* makeView(const QString& identifier, const std::function<void()>& awakeOwner);

    // The visible rows of a shown node's subtree, depth first, their heights asked.
    std::vector<OutlineNode*> shownSubtree(OutlineNode& node, bool withNode);
    // Whether the node's children have rows: the root, or a shown expanded node.
    static bool showsChildren(const OutlineNode& node);
    // Where the rows after the node's subtree begin.
    int rowAfter(const OutlineNode& node) const;
    // Where a node that has just become its parent's child gets its row.
    int rowForNewChild(const OutlineNode& node) const;
    void insertRows(int at, const std::vector<OutlineNode*>& nodes);
    void eraseRows(int at, int count);
    void loadChildren(OutlineNode& node);
    // Marks the node and, with `children`, its subtree expanded; true when any changed.
    bool markExpanded(OutlineNode& node, bool children);
    bool markCollapsed(OutlineNode& node, bool children);
    // The node's subtree loses its rows and gets them again as the tree stands now.
    void showSubtreeAgain(OutlineNode& node);

    // Row views: made for the rows on screen, let go of for the rest.
    void layoutRows();
    std::pair<int, int> visibleRows() const;
    QSize visibleSize() const;
    QWidget* askView(OutlineNode& node);
    void attach(OutlineNode& node, QWidget* view);
    void place(OutlineNode& node);
    void recycle(OutlineNode& node);
    void letGo(QWidget* view);
    void recycleSubtree(const OutlineNode& node);
    void slide(QWidget& view, double offset);
    void slideView(const QWidget* view, double offset);
    void fadeIn(QWidget& view);
    void fadeOut(QWidget& view);
    // Ends one change of the tree: scroll range, row views and what they animate.
    void finishChange();

    OutlineModel* model_;
    std::vector<OutlineNode*> rows_;
    ombrel::ui::geometry::RowStack stack_;
    std::map<QString, Nib> nibs_;
    std::map<QString, std::vector<QPointer<TableCellView>>> pool_;
    std::unordered_set<OutlineNode*> shown_;
    std::vector<QPointer<TableCellView>> handedOut_;
    // Rows inserted by the change under way, which fade in once they have views.
    std::unordered_set<const OutlineNode*> appearing_;
    Animation animation_ = Animation::None;
    // Counts every change of the tree, so a layout notices one made from inside it.
    std::uint64_t changes_ = 0;
    bool layingOut_ = false;
    bool layoutAgain_ = false;
    float rowHeight_ = 17;
    QColor backgroundColor_ = Qt::transparent;
    SelectionHighlightStyle highlightStyle_ = SelectionHighlightStyle::Regular;
};
