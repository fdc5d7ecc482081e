/*
 * Offers a left press to the window drag first; if no drag starts, QLabel handles the press as
 * usual.
 */
#include "ViewController/Controls/MyImageView.h"

#include "ViewController/Shell/WindowDrag.h"

#include <QMouseEvent>

MyImageView::MyImageView(QWidget* parent) : QLabel(parent) {}

void MyImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && ombrel::ui::startWindowDragFrom(*this)) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}
