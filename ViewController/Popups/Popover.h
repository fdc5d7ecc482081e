#pragma once

#include "ViewController/Geometry/PopoverGeometry.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <memory>

class PlatformViewController;
class Popover;

// Told when a popover has closed, by a click outside it, Escape or its owner.
class PopoverDelegate {
  public:
    virtual ~PopoverDelegate() = default;
    // Runs while the popover hides: a delegate that drops it uses deleteLater.
    virtual void popoverDidClose(Popover& popover) = 0;
};

// A small window beside a control, showing one view: a list to pick from, made once by
// its owner and shown again at each click. It is transient: a click anywhere outside
// it, or Escape, closes it. It opens centred along the edge of the control that its
// owner names, or at the opposite edge when the screen ends on that side, and slides
// along the edge to stay on the screen; a thin border frames the content. Main thread.
class Popover : public QWidget {
    Q_OBJECT

  public:
    using Edge = ombrel::ui::geometry::RectEdge;

    explicit Popover(QWidget* parent = nullptr);
    ~Popover() override;

    // A view that the popover takes and deletes with itself.
    void setContentView(QWidget* view);
    // A controller's view, which stays the controller's: the popover holds the
    // controller and gives the view back when it lets the controller go.
    void setContentViewController(std::shared_ptr<PlatformViewController> controller);
    QWidget* contentView() const { return content_; }
    const std::shared_ptr<PlatformViewController>& contentViewController() const {
        return controller_;
    }

    // The content's size; the popover is its border wider on every side.
    void setContentSize(const QSize& size);
    QSize contentSize() const { return contentSize_; }

    void setDelegate(std::weak_ptr<PopoverDelegate> delegate) { delegate_ = std::move(delegate); }

    // Shows the popover beside `rect`, given in `view`'s coordinates, at its edge
    // `preferredEdge`. The edge is named in those coordinates too, which count y
    // downwards as a button's do: MaxY is the rectangle's bottom edge. A popover shown
    // already moves there.
    void showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge);
    // Closes the popover when it is shown.
    void performClose();
    bool isShown() const { return isVisible(); }
    // The edge of the rectangle it stands at, in the view's coordinates, once shown.
    Edge shownEdge() const { return shownEdge_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void takeContent(QWidget* view);
    void releaseContent();
    void placeContent();

    QPointer<QWidget> content_;
    std::shared_ptr<PlatformViewController> controller_;
    QSize contentSize_;
    std::weak_ptr<PopoverDelegate> delegate_;
    Edge shownEdge_ = Edge::MaxY;
    bool shown_ = false;
};
