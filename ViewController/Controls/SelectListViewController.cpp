/*
 * Feeds a flat list of texts to an outline and passes clicks on to a delegate. A reload makes the
 * outline ask the data source for its rows, and the list fills each cell and compares its text
 * with the default row. A click comes back from a cell as a text, which is looked up in the shared
 * array to give the delegate an index.
 */
#include "ViewController/Controls/SelectListViewController.h"

#include "ViewController/Controls/MyOutlineView.h"
#include "ui_SelectListViewController.h"

#include <QLabel>

#include <algorithm>

// The outline's data source: the list itself, which is no shared object of its own. The
// items are the texts, each row a copy of its own.
class SelectListViewController::Rows final : public MyOutlineViewDataSource {
  public:
    explicit Rows(SelectListViewController& list) : list_(list) {}

    int outlineViewNumberOfChildrenOfItem(MyOutlineView&, const OutlineItem& item) override {
        // Only the root has children, which keeps the outline one level deep.
        return item.isRoot() ? list_.numberOfChildrenOfItem() : 0;
    }
    OutlineItem outlineViewChildOfItem(MyOutlineView&, int index, const OutlineItem&) override {
        const auto& datas = *list_.datasArray();
        // An index outside the data gives an empty text, not a null item.
        return index >= 0 && index < static_cast<int>(datas.size())
                   ? std::make_shared<const QString>(datas[static_cast<std::size_t>(index)])
                   : std::make_shared<const QString>();
    }
    QWidget* outlineViewViewForItem(MyOutlineView&, const OutlineItem& item) override {
        const auto text = item.as<const QString>();
        return text ? list_.outlineViewViewForItem(*text) : nullptr;
    }
    double outlineViewHeightOfRowByItem(MyOutlineView&, const OutlineItem&) override {
        return heightOfRowByItem();
    }

  private:
    SelectListViewController& list_;
};

SelectListViewController::SelectListViewController(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::SelectListViewController>()),
      rows_(std::make_shared<Rows>(*this)) {
    ui_->setupUi(this);
    MyOutlineView& outline = *ui_->outlineView;
    outline.setFocusPolicy(Qt::NoFocus);
    outline.setIndentationPerLevel(0);
    // The cells made under this identifier are SelectListViewCells, which outlineViewViewForItem
    // relies on for its unchecked cast.
    outline.registerNib([] { return new SelectListViewCell(); }, kCellIdentifier);
    outline.setDataSource(rows_);
}

SelectListViewController::~SelectListViewController() = default;

MyOutlineView* SelectListViewController::outlineView() const {
    return ui_->outlineView;
}

void SelectListViewController::setDatas(std::shared_ptr<std::vector<QString>> datas) {
    // A null array becomes an empty one, because the row count and the lookups dereference the
    // pointer without a test.
    datasArray_ = datas ? std::move(datas) : std::make_shared<std::vector<QString>>();
    reloadData();
}

int SelectListViewController::numberOfChildrenOfItem() const {
    return static_cast<int>(datasArray_->size());
}

SelectListViewCell* SelectListViewController::outlineViewViewForItem(const QString& item) {
    auto* cell = static_cast<SelectListViewCell*>(
        ui_->outlineView->makeViewWithIdentifier(kCellIdentifier, nullptr));
    if (cell == nullptr) {
        return nullptr;
    }
    cell->titleLabel()->setText(item);
    cell->setDelegate(this);
    // Passing false draws the row without reporting a click, so a reload does not call selectRow.
    // The other branch is needed too, as a reused cell may still look chosen from its last row.
    // Equal texts are all drawn as chosen.
    if (item == defaultRow_) {
        cell->select(false);
    } else {
        cell->deselect();
    }
    return cell;
}

void SelectListViewController::reloadData() {
    ui_->outlineView->reloadData();
}

SelectListViewCell* SelectListViewController::cellAtRow(int row) const {
    return qobject_cast<SelectListViewCell*>(ui_->outlineView->viewAtColumn(0, row, false));
}

void SelectListViewController::selectRow(const QString& title) {
    ui_->outlineView->enumerateAvailableRowViewsUsingBlock([](QWidget* view, int) {
        if (auto* cell = qobject_cast<SelectListViewCell*>(view)) {
            cell->deselect();
        }
    });
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    // The array goes with the call: the delegate may replace this list's data.
    const std::shared_ptr<std::vector<QString>> datas = datasArray_;
    // The lookup goes by text and takes the first match: with A, B, A a click on the last row
    // reports index 0. A text no longer in the data is not reported.
    const auto found = std::find(datas->begin(), datas->end(), title);
    if (found != datas->end()) {
        delegate->selectItem(static_cast<std::size_t>(found - datas->begin()), datas);
    }
}
