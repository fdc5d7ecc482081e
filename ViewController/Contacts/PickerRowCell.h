#pragma once

#include <QWidget>

#include <functional>

class NSViewColor;
class QLabel;

// The base of the rows of the small pickers (presence, group): a background that
// turns beige under the pointer and clear again when it leaves, and a click reported
// to the picker. A row follows the pointer once its owner first fills it, unless it
// is marked alone. Main thread.
class PickerRowCell : public QWidget {
    Q_OBJECT

  public:
    explicit PickerRowCell(QWidget* parent = nullptr);

    bool isAlone() const { return isAlone_; }
    void setIsAlone(bool alone) { isAlone_ = alone; }
    // Whether the row follows the pointer.
    bool isTracking() const { return tracking_; }

    // Told of a click on the row; the picker's table acts on it.
    void setClickHandler(std::function<void()> handler) { clicked_ = std::move(handler); }

  protected:
    // The subclass's outlets, once its form is loaded: the label takes the default
    // text colour and the background turns clear; both let clicks through to the row.
    void setUpRow(NSViewColor& background, QLabel& label);
    // Called by the subclass's setter: the first one of a row not alone starts the
    // pointer's tracking.
    void startTrackingOnce();
    // Whether hovering colours this row (the separator row says no).
    virtual bool takesHoverColour() const { return true; }

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    NSViewColor* background_ = nullptr;
    bool isAlone_ = false;
    bool tracking_ = false;
    std::function<void()> clicked_;
};
