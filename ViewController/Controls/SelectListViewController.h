#pragma once

#include "ViewController/Controls/SelectListViewCell.h"
#include "ViewController/Controls/SelectViewDelegate.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class MyOutlineView;

namespace Ui {
class SelectListViewController;
}

// A single-choice list of texts, from "SelectListViewController.ui": a one-column
// outline without hierarchy, one SelectListViewCell ("DataCell") per text, the row equal to
// `defaultRow` drawn as chosen. A click draws the clicked row as chosen and tells the
// delegate; the list keeps no choice of its own, so after the next reload the chosen
// row is the `defaultRow` the delegate set. Main thread.
class SelectListViewController : public QWidget, public SelectListViewCellDelegate {
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 22;

    // initWithNibName:bundle: with "SelectListViewController".
    explicit SelectListViewController(QWidget* parent = nullptr);
    ~SelectListViewController() override;

    // Keeps that very array and reloads.
    void setDatas(std::shared_ptr<std::vector<QString>> datas);
    // Keeps it without reloading.
    void setDatasArray(std::shared_ptr<std::vector<QString>> datas) {
        datasArray_ = std::move(datas);
    }
    const std::shared_ptr<std::vector<QString>>& datasArray() const { return datasArray_; }
    const QString& defaultRow() const { return defaultRow_; }
    void setDefaultRow(const QString& row) { defaultRow_ = row; }
    std::shared_ptr<SelectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SelectViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    MyOutlineView* outlineView() const;
    // Makes the rows anew from the data and `defaultRow`.
    void reloadData();

    // The outline's data source and delegate.
    int numberOfChildrenOfItem() const;
    SelectListViewCell* outlineViewViewForItem(const QString& item);
    static int heightOfRowByItem() { return kRowHeight; }
    // The row's cell, made by the last reload; none past the end.
    SelectListViewCell* cellAtRow(int row) const;

    static constexpr const char* kCellIdentifier = "DataCell";

    // SelectListViewCellDelegate: a row was clicked.
    void selectRow(const QString& title) override;

  private:
    class Rows;

    std::unique_ptr<Ui::SelectListViewController> ui_;
    std::shared_ptr<Rows> rows_;
    std::shared_ptr<std::vector<QString>> datasArray_ = std::make_shared<std::vector<QString>>();
    std::weak_ptr<SelectViewDelegate> delegate_;
    QString defaultRow_;
};
