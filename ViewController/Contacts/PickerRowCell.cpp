/*
 * Colours a picker row's background as the pointer enters and leaves, and reports a left click to
 * the row's handler. The background belongs to the subclass and arrives through setUpRow; hovering
 * changes nothing until both that and startTrackingOnce have run.
 */
#include "ViewController/Contacts/PickerRowCell.h"

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QLabel>
#include <QMouseEvent>

PickerRowCell::PickerRowCell(QWidget* parent) : QWidget(parent) {}

void PickerRowCell::setUpRow(NSViewColor& background, QLabel& label) {
    background_ = &background;
    ombrel::ui::recolourTextField(label, ombrelDefaultTextColor());
    background.changeColor(Qt::transparent);
    background.setCornerRadius(0);
    // The children are looked up once, so a subclass must have built its form before this call; a
    // child added later would still receive the mouse itself.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void PickerRowCell::startTrackingOnce() {
    if (!isAlone_ && !tracking_) {
        tracking_ = true;
        setAttribute(Qt::WA_Hover);
    }
}

void PickerRowCell::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (tracking_ && background_ != nullptr && takesHoverColour()) {
        background_->changeColor(ombrelBeigeColor());
    }
}

void PickerRowCell::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (tracking_ && background_ != nullptr) {
        background_->changeColor(Qt::transparent);
    }
}

void PickerRowCell::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed, even when the pointer has left it, so
    // the bounds check drops a press dragged off the row.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        clicked_) {
        clicked_();
    }
}
