#pragma once

#include "ViewController/Controls/OutlineItem.h"

class MyOutlineView;
class QWidget;

// What an outline asks of its screen: the items under an item (the root item for the
// top level), the row view of each and its height, and whether it may open, close or
// be selected. Asked for an item's children when it is first opened, and for each
// row's height once, when the row is first shown.
class MyOutlineViewDataSource {
  public:
    virtual ~MyOutlineViewDataSource() = default;

    virtual int outlineViewNumberOfChildrenOfItem(MyOutlineView& outlineView,
                                                  const OutlineItem& item) = 0;
    virtual OutlineItem outlineViewChildOfItem(MyOutlineView& outlineView, int index,
                                               const OutlineItem& item) = 0;
    // Only an expandable item has children to show.
    virtual bool outlineViewIsItemExpandable(MyOutlineView&, const OutlineItem&) { return false; }
    // The row view, made with makeViewWithIdentifier as a rule; none leaves the row empty.
    virtual QWidget* outlineViewViewForItem(MyOutlineView& outlineView,
                                            const OutlineItem& item) = 0;
    // The outline's uniform row height unless answered.
    virtual double outlineViewHeightOfRowByItem(MyOutlineView& outlineView,
                                                const OutlineItem& item);
    virtual bool outlineViewShouldExpandItem(MyOutlineView&, const OutlineItem&) { return true; }
    virtual bool outlineViewShouldCollapseItem(MyOutlineView&, const OutlineItem&) { return true; }
    // Asked when a click or a key would select the item's row.
    virtual bool outlineViewShouldSelectItem(MyOutlineView&, const OutlineItem&) { return true; }
};
