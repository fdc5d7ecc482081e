#pragma once

#include "ViewController/Controls/TableCellView.h"

#include <QString>

#include <memory>

class NSViewColor;
class QLabel;

namespace Ui {
class SelectListViewCell;
}

// Told by a row of a device list that it was clicked, with the row's text.
class SelectListViewCellDelegate {
  public:
    virtual ~SelectListViewCellDelegate() = default;
    virtual void selectRow(const QString& title) = 0;
};

// One row of a device list, from the "DataCell" form "SelectListViewCell.ui": the
// row's text in dark grey, and, when it is the chosen row, an arrow on a light grey
// rounded background.
class SelectListViewCell : public TableCellView {
    Q_OBJECT

  public:
    explicit SelectListViewCell(QWidget* parent = nullptr);
    ~SelectListViewCell() override;

    QLabel* titleLabel() const;
    QLabel* arrowImageView() const;
    NSViewColor* backgroundView() const;

    // Not owned: the list, which outlives its rows.
    void setDelegate(SelectListViewCellDelegate* delegate) { delegate_ = delegate; }
    SelectListViewCellDelegate* delegate() const { return delegate_; }
    bool bIsSelected() const { return bIsSelected_; }

    // Draws the row as chosen; with `report`, first tells the delegate.
    void select(bool report);
    void deselect();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void awakeFromNib();

    std::unique_ptr<Ui::SelectListViewCell> ui_;
    SelectListViewCellDelegate* delegate_ = nullptr;
    bool bIsSelected_ = false;
};
