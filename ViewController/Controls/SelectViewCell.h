#pragma once

#include "ViewController/Controls/TableCellView.h"

#include <QPointer>
#include <QVariant>

#include <memory>

class NSViewColor;
class QLabel;
class SelectViewController;

namespace Ui {
class SelectViewCell;
}

// One row of a select list, from "SelectViewCell.ui": the item's text, light grey for
// the current choice, on a background that turns beige under the pointer. A click asks
// the list to make the row's item the choice.
class SelectViewCell : public TableCellView {
    Q_OBJECT

  public:
    explicit SelectViewCell(QWidget* parent = nullptr);
    ~SelectViewCell() override;

    void setController(SelectViewController* controller) { controller_ = controller; }
    SelectViewController* controller() const { return controller_; }
    // Shows the item's display text, in the list's date format.
    void setItem(const QVariant& item);
    const QVariant& item() const { return item_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QLabel* groupLabel() const;
    NSViewColor* backgroundView() const;

  signals:
    void clicked();

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void awakeFromNib();

    std::unique_ptr<Ui::SelectViewCell> ui_;
    QPointer<SelectViewController> controller_;
    QVariant item_;
    bool selected_ = false;
    bool tracking_ = false;
};
