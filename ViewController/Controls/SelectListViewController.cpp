#include "ViewController/Controls/SelectListViewController.h"

#include "ui_SelectListViewController.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>

SelectListViewController::SelectListViewController(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::SelectListViewController>()) {
    ui_->setupUi(this);
    model_ = new QStandardItemModel(this);
    ui_->outlineView->setModel(model_);
    ui_->outlineView->setFocusPolicy(Qt::NoFocus);
    reloadData();
}

SelectListViewController::~SelectListViewController() = default;

QTreeView* SelectListViewController::outlineView() const {
    return ui_->outlineView;
}

void SelectListViewController::setDatas(std::shared_ptr<std::vector<QString>> datas) {
    datasArray_ = datas ? std::move(datas) : std::make_shared<std::vector<QString>>();
    reloadData();
}

int SelectListViewController::numberOfChildrenOfItem() const {
    return static_cast<int>(datasArray_->size());
}

SelectListViewCell* SelectListViewController::outlineViewViewForItem(const QString& item) {
    auto* cell = new SelectListViewCell();
    cell->titleLabel()->setText(item);
    cell->setDelegate(this);
    if (item == defaultRow_) {
        cell->select(false);
    } else {
        cell->deselect();
    }
    return cell;
}

void SelectListViewController::reloadData() {
    model_->clear();
    model_->setColumnCount(1);
    const int rows = numberOfChildrenOfItem();
    for (int row = 0; row < rows; ++row) {
        auto* item = new QStandardItem();
        item->setEditable(false);
        item->setSizeHint(QSize(0, heightOfRowByItem()));
        model_->appendRow(item);
    }
    for (int row = 0; row < rows; ++row) {
        ui_->outlineView->setIndexWidget(model_->index(row, 0),
                                         outlineViewViewForItem((*datasArray_)[std::size_t(row)]));
    }
}

SelectListViewCell* SelectListViewController::cellAtRow(int row) const {
    if (row < 0 || row >= model_->rowCount()) {
        return nullptr;
    }
    return qobject_cast<SelectListViewCell*>(ui_->outlineView->indexWidget(model_->index(row, 0)));
}

void SelectListViewController::selectRow(const QString& title) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (SelectListViewCell* cell = cellAtRow(row)) {
            cell->deselect();
        }
    }
    auto delegate = delegate_.lock();
    if (!delegate) {
        return;
    }
    // The array goes with the call: the delegate may replace this list's data.
    const std::shared_ptr<std::vector<QString>> datas = datasArray_;
    const auto found = std::find(datas->begin(), datas->end(), title);
    if (found != datas->end()) {
        delegate->selectItem(static_cast<std::size_t>(found - datas->begin()), datas);
    }
}
