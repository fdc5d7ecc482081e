/*
 * Draws one row of a pick list and turns a left click on it into a signal. The list sets itself as
 * controller when it makes the cell, then gives it an item and a selected state for each row it
 * serves. The pointer changes only the background and the selection only the text colour, so
 * neither has to know of the other.
 */
#include "ViewController/Controls/SelectViewCell.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/SelectViewController.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "ui_SelectViewCell.h"

#include <QLabel>
#include <QMouseEvent>

SelectViewCell::SelectViewCell(QWidget* parent)
    : TableCellView(parent), ui_(std::make_unique<Ui::SelectViewCell>()) {
    ui_->setupUi(this);
    awakeFromNib();
}

SelectViewCell::~SelectViewCell() = default;

void SelectViewCell::awakeFromNib() {
    ombrel::ui::recolourTextField(*ui_->groupLabel, ombrelDefaultTextColor());
    ui_->groupLabel->setFont(Theme::defaultFontOfSize(13));
    ui_->backgroundView->changeColor(Qt::transparent);
    ui_->backgroundView->setCornerRadius(0);
    // The pointer moves through the label and background to the cell.
    ui_->groupLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui_->backgroundView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SelectViewCell::setItem(const QVariant& item) {
    // A cell gets many items over its life, but hover needs switching on only once.
    if (!tracking_) {
        tracking_ = true;
        setAttribute(Qt::WA_Hover);
    }
    item_ = item;
    // Without a controller there is no date format to ask for, so an empty one is used.
    ui_->groupLabel->setText(controller_ ? controller_->stringFromItem(item)
                                         : SelectViewController::displayText(item, {}));
}

void SelectViewCell::setSelected(bool selected) {
    selected_ = selected;
    ombrel::ui::recolourTextField(*ui_->groupLabel,
                                  selected ? ombrelLightGreyColor() : ombrelDefaultTextColor());
}

void SelectViewCell::enterEvent(QEnterEvent* event) {
    ui_->backgroundView->changeColor(ombrelBeigeColor());
    QWidget::enterEvent(event);
}

void SelectViewCell::leaveEvent(QEvent* event) {
    ui_->backgroundView->changeColor(Qt::transparent);
    QWidget::leaveEvent(event);
}

void SelectViewCell::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from the parent widget and brings the matching release to this
    // cell.
    event->accept();
}

void SelectViewCell::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the cell cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    event->accept();
}

void SelectViewCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ui_->backgroundView->setGeometry(rect());
    // The label's left margin is repeated on the right: at x 10 in a cell 200 wide it gets 180. A
    // cell narrower than both margins gives 0, not a negative width.
    ui_->groupLabel->setGeometry(ui_->groupLabel->x(), ui_->groupLabel->y(),
                                 std::max(0, width() - 2 * ui_->groupLabel->x()),
                                 ui_->groupLabel->height());
}

QLabel* SelectViewCell::groupLabel() const {
    return ui_->groupLabel;
}

NSViewColor* SelectViewCell::backgroundView() const {
    return ui_->backgroundView;
}
