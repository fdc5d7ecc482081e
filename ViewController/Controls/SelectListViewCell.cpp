/*
 * Shows one entry of a select list as a title, an arrow and a coloured background, and turns a
 * press into a choice. Construction sets up the form and ends in the deselected look. A press runs
 * select(true), which hands the title's text to the delegate before the cell takes its chosen
 * look; select(false) changes the look and tells nobody.
 */
#include "ViewController/Controls/SelectListViewCell.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "ui_SelectListViewCell.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

constexpr double kChosenCornerRadius = 4.0;

}  // namespace

SelectListViewCell::SelectListViewCell(QWidget* parent)
    : TableCellView(parent), ui_(std::make_unique<Ui::SelectListViewCell>()) {
    ui_->setupUi(this);
    awakeFromNib();
}

// Defined here because the unique_ptr needs the complete Ui type to delete the form.
SelectListViewCell::~SelectListViewCell() = default;

QLabel* SelectListViewCell::titleLabel() const {
    return ui_->titleLabel;
}

QLabel* SelectListViewCell::arrowImageView() const {
    return ui_->arrowImageView;
}

NSViewColor* SelectListViewCell::backgroundView() const {
    return ui_->backgroundView;
}

void SelectListViewCell::awakeFromNib() {
    ombrel::ui::recolourTextField(*ui_->titleLabel, ombrelDarkGreyColor());
    ui_->titleLabel->setFont(Theme::defaultFontOfSize(12));
    ui_->arrowImageView->setPixmap(ombrel::ui::imageNamed(QStringLiteral("disclosure_close")));
    // A click anywhere on the row reaches the cell.
    for (QWidget* part :
         {static_cast<QWidget*>(ui_->titleLabel), static_cast<QWidget*>(ui_->arrowImageView),
          static_cast<QWidget*>(ui_->backgroundView)}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    deselect();
}

void SelectListViewCell::deselect() {
    bIsSelected_ = false;
    ui_->arrowImageView->hide();
    ui_->backgroundView->changeColor(ombrelWhiteColor());
}

void SelectListViewCell::select(bool report) {
    if (report && delegate_ != nullptr) {
        // The choice may reload the list, and a reload lets go of its old rows.
        const QPointer<SelectListViewCell> self(this);
        delegate_->selectRow(ui_->titleLabel->text());
        // The QPointer is null once the cell has been deleted, and its members went with it.
        if (!self) {
            return;
        }
    }
    // Set after the delegate returns, so a deselect() made during the callback does not last.
    bIsSelected_ = true;
    ui_->arrowImageView->show();
    ui_->backgroundView->changeColor(ombrelLightGreyColor());
    ui_->backgroundView->setCornerRadius(kChosenCornerRadius);
}

void SelectListViewCell::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // select() returns normally even when the cell died inside it, so this caller needs a guard of
    // its own.
    const QPointer<SelectListViewCell> self(this);
    bIsSelected_ = true;
    select(true);
    if (self) {
        update();
    }
}

void SelectListViewCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ui_->backgroundView->setGeometry(rect().adjusted(2, 1, -2, -1));
    // A cell 200 wide gets a title 174 wide, ending 4 short of the right edge; below 26 the width
    // stays 0 instead of turning negative.
    ui_->titleLabel->setGeometry(22, 2, std::max(0, width() - 26), 18);
}
