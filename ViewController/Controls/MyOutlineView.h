#pragma once

#include "ViewController/Controls/MyOutlineViewDataSource.h"
#include "ViewController/Controls/RowListView.h"

#include <memory>

// The outline of the lists: items in sections, each row a view of its own, with the
// disclosure images "disclosure_close" and "disclosure_open" and a selection drawn as a
// rounded blue gradient while the outline has the focus of the active window, grey
// otherwise.
//
// How a screen uses it:
//
//   // Once, where the screen is set up: the row views of each identifier, wired to the
//   // screen, and the screen as data source (held weakly: a shared screen passes
//   // weakAs<Screen>(), a widget a shared adapter of its own).
//   outline->registerNib([this] { return makeContactCell(); }, "ContactCell");
//   outline->setDataSource(weakAs<ContactsListViewController>());
//
//   // MyOutlineViewDataSource: the root item (item.isRoot()) holds the sections.
//   int outlineViewNumberOfChildrenOfItem(MyOutlineView&, const OutlineItem& item) override;
//   OutlineItem outlineViewChildOfItem(MyOutlineView&, int index, const OutlineItem& item)
//       override;  // a shared_ptr of any class converts: return groups_[index];
//   bool outlineViewIsItemExpandable(MyOutlineView&, const OutlineItem& item) override {
//       return item.as<Group>() != nullptr;
//   }
//   QWidget* outlineViewViewForItem(MyOutlineView& outline, const OutlineItem& item) override {
//       auto* cell = static_cast<ContactViewCell*>(
//           outline.makeViewWithIdentifier("ContactCell", this));
//       cell->setContact(item.as<Contact>());
//       return cell;
//   }
//
// makeViewWithIdentifier hands out a view whose row let it go (after its
// prepareForReuse) or makes one with the nib, and then runs the owner's awakeFromNib,
// as loading the owner's interface file again would. Views exist for the rows on screen
// only: a row off screen has none (viewAtColumn with makeIfNecessary makes one), and
// enumerateAvailableRowViewsUsingBlock reaches the rows on screen.
//
// The data source changes first, then tells the outline: reloadData() asks for
// everything again (items that were open and come back stay open); one row at a time,
// insertItemsAtIndexes({index}, section, Animation::EffectFade),
// removeItemsAtIndexes({index}, section, …) and moveItemAtIndex(from, oldSection, to,
// newSection), `to` being the index the item ends at, update the rows of that section
// only; reloadItem(item) gives a row a new view and height, and
// noteHeightOfRowsWithIndexesChanged({row}) a new height. A button in a row finds its
// row with rowForView(button) and the item with itemAtRow. Main thread only.
class MyOutlineView : public RowListView {
    Q_OBJECT
    Q_PROPERTY(float indentationPerLevel READ indentationPerLevel WRITE setIndentationPerLevel)

  public:
    explicit MyOutlineView(QWidget* parent = nullptr);
    ~MyOutlineView() override;

    // Reloads the outline from the new data source.
    void setDataSource(std::weak_ptr<MyOutlineViewDataSource> dataSource);
    std::shared_ptr<MyOutlineViewDataSource> dataSource() const { return dataSource_.lock(); }

    void reloadData();
    // A new view and height for the item's row.
    void reloadItem(const OutlineItem& item);
    // With `reloadChildren`, its children are asked for again too.
    void reloadItem(const OutlineItem& item, bool reloadChildren);
    void insertItemsAtIndexes(const IndexSet& indexes, const OutlineItem& parent,
                              Animation animation);
    void removeItemsAtIndexes(const IndexSet& indexes, const OutlineItem& parent,
                              Animation animation);
    void moveItemAtIndex(int fromIndex, const OutlineItem& oldParent, int toIndex,
                         const OutlineItem& newParent);

    // The root item opens every top-level item.
    void expandItem(const OutlineItem& item);
    void expandItem(const OutlineItem& item, bool expandChildren);
    void collapseItem(const OutlineItem& item);
    void collapseItem(const OutlineItem& item, bool collapseChildren);
    bool isItemExpanded(const OutlineItem& item) const;
    bool isExpandable(const OutlineItem& item) const;

    // -1 for an item without a row (unknown, or under a closed item).
    int rowForItem(const OutlineItem& item) const;
    // The root item past the rows.
    OutlineItem itemAtRow(int row) const;
    OutlineItem parentForItem(const OutlineItem& item) const;
    // Among its parent's children; -1 for an unknown item.
    int childIndexForItem(const OutlineItem& item) const;
    // 0 for a top-level item; -1 for an unknown one.
    int levelForItem(const OutlineItem& item) const;
    int levelForRow(int row) const;
    // What the outline holds of an item's children, as last asked.
    int numberOfChildrenOfItem(const OutlineItem& item) const;
    OutlineItem childOfItem(int index, const OutlineItem& item) const;

    // The room of each level's disclosure image; 0 draws none.
    float indentationPerLevel() const { return indentation_; }
    void setIndentationPerLevel(float indentation);

  protected:
    std::vector<OutlineModel::Child> childrenOfNode(const OutlineNode& node) override;
    OutlineModel::Child childOfNode(const OutlineNode& node, int index) override;
    QWidget* viewForNode(const OutlineNode& node) override;
    double heightForNode(const OutlineNode& node) override;
    bool shouldExpandNode(const OutlineNode& node) override;
    bool shouldCollapseNode(const OutlineNode& node) override;
    IndexSet selectionForProposedRows(const IndexSet& rows) override;
    void drawSelectionOfRow(QPainter& painter, const QRect& row) override;
    void drawDecorationOfRow(QPainter& painter, const OutlineNode& node, const QRect& row) override;
    int indentationOfNode(const OutlineNode& node) const override;
    bool pressDecorationOfRow(OutlineNode& node, QPoint point) override;

  private:
    void openOrClose(const OutlineItem& item, void (MyOutlineView::*change)(OutlineNode&, bool),
                     bool children);
    // The disclosure image's room in the row.
    QRect disclosureRect(const OutlineNode& node, const QRect& row) const;

    std::weak_ptr<MyOutlineViewDataSource> dataSource_;
    float indentation_ = 20;
};
