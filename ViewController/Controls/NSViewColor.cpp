#include "ViewController/Controls/NSViewColor.h"

#include "ViewController/Shell/WindowDrag.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

NSViewColor::NSViewColor(QWidget* parent)
    : QWidget(parent), LayerBacked(static_cast<QWidget&>(*this)) {}

NSViewColor::NSViewColor(const QRect& frame, QWidget* parent) : NSViewColor(parent) {
    setGeometry(frame);
}

void NSViewColor::changeColor(const QColor& color) {
    myColor_ = color.isValid() ? std::optional<QColor>(color) : std::nullopt;
    update();
}

void NSViewColor::gradient(bool on) {
    bIsGradient_ = on;
    update();
}

void NSViewColor::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (clipsToBounds() && cornerRadius() > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(clipPath());
    }
    if (bIsGradient_) {
        QLinearGradient fade(QPointF(width(), 0), QPointF(0, 0));
        fade.setColorAt(0, QColor(255, 255, 255, 255));
        fade.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(rect(), fade);
        return;
    }
    // The platform copies the fill into the view's own layer, which is then laid over
    // what is beneath: a translucent fill blends with it and a clear one shows it.
    painter.fillRect(event->rect(), myColor_.value_or(QColor(Qt::white)));
}

void NSViewColor::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && ombrel::ui::startWindowDragFrom(*this)) {
        event->accept();
        return;
    }
    event->ignore();
}
