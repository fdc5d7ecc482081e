#include "ViewController/Controls/MyViewEvents.h"

namespace {

template <typename Event>
void handOn(const std::function<void(Event&)>& handler, Event* event) {
    if (handler) {
        handler(*event);
    }
    event->accept();
}

}  // namespace

MyViewEvents::MyViewEvents(QWidget* parent) : NSViewColor(parent) {
    setUp();
}

MyViewEvents::MyViewEvents(const QRect& frame, QWidget* parent) : NSViewColor(frame, parent) {
    setUp();
}

void MyViewEvents::setUp() {
    changeColor(Qt::transparent);
    setBorder(0, Qt::transparent);
    setFocusPolicy(Qt::ClickFocus);
}

void MyViewEvents::enterEvent(QEnterEvent* event) {
    handOn(delegate_ ? delegate_->mouseEntered : nullptr, event);
}

void MyViewEvents::leaveEvent(QEvent* event) {
    handOn(delegate_ ? delegate_->mouseExited : nullptr, event);
}

void MyViewEvents::mousePressEvent(QMouseEvent* event) {
    handOn(delegate_ ? delegate_->mouseDown : nullptr, event);
}

// Qt reports moves without a pressed button only to views that track the mouse;
// the delegate hears of drags alone.
void MyViewEvents::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) {
        event->accept();
        return;
    }
    handOn(delegate_ ? delegate_->mouseDragged : nullptr, event);
}

void MyViewEvents::mouseReleaseEvent(QMouseEvent* event) {
    handOn(delegate_ ? delegate_->mouseUp : nullptr, event);
}

// A second press is a press like the first.
void MyViewEvents::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}
