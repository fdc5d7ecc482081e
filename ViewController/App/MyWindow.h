#pragma once

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QPropertyAnimation;

// What the main window tells its delegate, the application delegate.
class MyWindowDelegate {
  public:
    virtual ~MyWindowDelegate() = default;
    // The user asked to zoom (maximise): NO undoes it.
    virtual bool windowShouldZoom() { return true; }
    virtual void windowWillStartLiveResize() {}
    virtual void windowDidResize() {}
    virtual void windowDidEndLiveResize() {}
};

// The class of the main window and of the incoming-call window: made titled, closable,
// miniaturizable and resizable, movable by its background, at the normal level. The
// platform's zoom button is the window manager's maximise button; showRezisable
// enables it or not. Closing the window only hides it. A style mask of 0 afterwards
// makes it borderless and transparent wherever its content paints nothing.
//
// X11 reports no start or end of a live resize: the first resize event begins one,
// and it ends once no resize event has come for UiSettings::liveResizeSettle.
class MyWindow : public QWidget {
    Q_OBJECT

  public:
    // The parts of the window's frame, as bits of its style mask.
    enum StyleMask : unsigned {
        kBorderless = 0,
        kTitled = 1,
        kClosable = 2,
        kMiniaturizable = 4,
        kResizable = 8,
    };
    static constexpr unsigned kMainWindowStyleMask =
        kTitled | kClosable | kMiniaturizable | kResizable;

    explicit MyWindow(QWidget* parent = nullptr);
    ~MyWindow() override;

    // A shown window shows again in its new frame.
    void setStyleMask(unsigned mask);
    unsigned styleMask() const { return styleMask_; }

    // Not kept alive by the window.
    void setDelegate(std::weak_ptr<MyWindowDelegate> delegate) { delegate_ = std::move(delegate); }

    // The view that fills the window, which the window takes.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return contentView_; }

    bool canBecomeKeyWindow() const { return true; }
    // Enables or disables the zoom (maximise) button.
    void showRezisable(bool resizable);
    bool isZoomEnabled() const;

    // The frame at once (moved to stay on the screen); then, when `animate`, through an animation
    // of UiSettings::windowFrameAnimation from where the window is (a frame just set at once
    // animates to itself), and `done` runs when it ends.
    void setFrame(const QRect& frame, bool animate, std::function<void()> done = {});
    QRect frame() const { return geometry(); }
    bool isAnimatingFrame() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QRect keptOnScreen(const QRect& frame) const;
    void endLiveResize();

    std::weak_ptr<MyWindowDelegate> delegate_;
    QPointer<QWidget> contentView_;
    QPointer<QPropertyAnimation> frameAnimation_;
    QTimer liveResizeEnd_;
    bool inLiveResize_ = false;
    unsigned styleMask_ = kMainWindowStyleMask;
};
