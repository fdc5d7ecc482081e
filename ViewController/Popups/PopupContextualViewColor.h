#pragma once

#include "ViewController/Controls/NSViewColor.h"

// A panel that slides up from under the bar holding a button to show a small content
// view (the home screen's button menus). It stands in the first of the button's
// superview and its next four ancestors that is tall enough for the content, behind
// the bar it climbed from, and rises to 5 below that bar's top. It belongs to that
// host (a Qt child) and stays until its owner hides it. Main thread.
class PopupContextualViewColor : public NSViewColor {
    Q_OBJECT

  public:
    // A panel of that frame, in its parent's coordinates.
    PopupContextualViewColor(const QRect& frame, QWidget* parent);

    // The panel shown for `button` with `content`; none, after a log line, when no
    // ancestor within reach is tall enough.
    static PopupContextualViewColor* initForButton(QWidget* button, QWidget* content);

    // The content: the panel's last child view.
    QWidget* contentView() const;

    // Sinks by its own height, then removes itself.
    void hidePanel();

  private:
    void slideTo(int top, std::function<void()> done = {});
};
