#pragma once

#include "ViewController/Popups/PopupRoot.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class CustomActivityIndicator;
class NSButtonColor;
class NSViewColor;
class NSViewLine;
class QLabel;
class QWidget;

namespace Ui {
class MyPopupOver;
}

// The modal popup of every screen, from "MyPopupOver.ui": a framed panel with a title
// or image over some content, a message with a closing button, the network-error
// popup or the waiting panel. Its view stands in the host's parent, centred over the
// host (a screen's content area), which it freezes and blurs while it stands.
//
// The popup belongs to its host (as a Qt child) and deletes itself once its view is
// gone, so that a close the screen no longer waits for still ends. Main thread.
class MyPopupOver : public QObject {
    Q_OBJECT

  public:
    // Loads the popup and puts it over `host` (initWithSuperview:).
    explicit MyPopupOver(QWidget& host);
    ~MyPopupOver() override;

    void setContentView(QWidget* view);
    void setPopupTitle(const QString& title);
    void displayForTitle(const QString& title, const QString& message);
    void displayNetworkError();
    void displayWaitingViewWithTitle(const QString& text);
    void displayWaitingViewWithTitle(const QString& title, const QString& subtitle);

    // Fades out, then takes the view away; the host works again at once.
    void close();
    // The closing button's action.
    void cancel();
    // Takes the view away at once, without its animation, and leaves the host as it is
    // (a popup that another replaces).
    void removeFromSuperview();

    // The outlets; none once the view is gone.
    QWidget* view() const;
    NSViewColor* popupView() const;
    NSViewColor* containerView() const;
    NSViewLine* horizontalLine() const;
    QLabel* titlePopup() const;
    QLabel* imagePopup() const;
    NSViewColor* messageView() const;
    QLabel* message() const;
    NSButtonColor* button() const;
    NSViewColor* waitingView() const;
    QLabel* mainTitleWaiting() const;
    QLabel* titleWaiting() const;
    CustomActivityIndicator* activityIndicator() const;
    QWidget* superview() const;

    // The blur the host takes while a popup stands over it.
    static constexpr double kHostBlurRadius = 5;

  private:
    void initWithNibName();
    void addToSuperview(QWidget& host);
    // Sizes the frame around content of `size` and centres it over the host.
    void frameContent(QSize size);
    void placeInContainer(QWidget& view);
    CustomActivityIndicator* addActivityIndicator(QWidget& parent);
    void dropActivityIndicator();
    void takeViewAway();

    std::unique_ptr<Ui::MyPopupOver> ui_;
    PopupRoot root_;
    QPointer<QWidget> host_;
    QPointer<CustomActivityIndicator> activityIndicator_;
    // The content view and the view it came from, which gets it back when the popup goes.
    QPointer<QWidget> content_;
    QPointer<QWidget> contentOrigin_;
    bool closing_ = false;
    bool holdsBlur_ = false;
};
