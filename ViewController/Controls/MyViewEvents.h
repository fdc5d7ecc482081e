#pragma once

#include "ViewController/Controls/NSViewColor.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include <functional>
#include <memory>

// What a MyViewEvents hands on: each event whose handler is set; the view drops the
// others.
struct MyViewEventsDelegate {
    std::function<void(QEnterEvent&)> mouseEntered;
    std::function<void(QEvent&)> mouseExited;
    std::function<void(QMouseEvent&)> mouseDown;
    std::function<void(QMouseEvent&)> mouseDragged;
    std::function<void(QMouseEvent&)> mouseUp;
};

// A clear view that hands its mouse events to a delegate. It neither handles them
// itself nor passes them on to its parent.
class MyViewEvents : public NSViewColor {
    Q_OBJECT

  public:
    explicit MyViewEvents(QWidget* parent = nullptr);
    MyViewEvents(const QRect& frame, QWidget* parent);

    void setDelegate(std::shared_ptr<MyViewEventsDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<MyViewEventsDelegate>& delegate() const { return delegate_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void setUp();

    std::shared_ptr<MyViewEventsDelegate> delegate_;
};
