/*
 * Shows a popup over a host widget, which is disabled and blurred meanwhile. The constructor
 * builds the view, stands it over the host and fades it in; a display method or setContentView
 * then fills it with a message, a spinner or the caller's own view. close gives the host back at
 * once, fades the view out and lets the popup delete itself. takeViewAway undoes what is left, for
 * both that path and the destructor. The form's widgets live under root_, so methods test it
 * before they touch them.
 */
#include "ViewController/Popups/MyPopupOver.h"

#include "ViewController/Controls/CustomActivityIndicator.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Geometry/PopupGeometry.h"
#include "ViewController/Layout/NSUITools.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "ui_MyPopupOver.h"

#include <QLabel>
#include <QPalette>

namespace {

namespace geometry = ombrel::ui::geometry;

// Changes a copy of the label's own palette, so its other colour roles stay as they were.
void setTextColor(QLabel& label, const QColor& color) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

// The casts cut fractions off: a width of 310.9 becomes 310.
QSize toSize(geometry::Size size) {
    return QSize(static_cast<int>(size.width), static_cast<int>(size.height));
}

}  // namespace

// The host is the QObject parent, so a popup that was not closed is deleted with it. The view has
// to be built first, since addToSuperview places and fades it.
MyPopupOver::MyPopupOver(QWidget& host) : QObject(&host), ui_(std::make_unique<Ui::MyPopupOver>()) {
    initWithNibName();
    addToSuperview(host);
}

MyPopupOver::~MyPopupOver() {
    takeViewAway();
}

void MyPopupOver::initWithNibName() {
    auto* root = new NSViewColor();
    ui_->setupUi(root);
    root_.adopt(root);
    // Both panels start hidden; a display method shows the one it needs.
    ui_->messageView->hide();
    ui_->waitingView->hide();

    // Starts fully transparent, so the fade in addToSuperview has something to bring in.
    ombrel::ui::setViewAlpha(*root, 0);
    root->changeColor(ombrelOverlayBackgroundColor());
    root->setBorder(1, ombrelUltraLightGreyColor());
    ui_->popupView->changeColor(Qt::transparent);
    ui_->containerView->changeColor(ombrelWhiteColor());
    setTextColor(*ui_->message, ombrelDefaultTextColor());
    setTextColor(*ui_->titleWaiting, ombrelDefaultTextColor());
    setTextColor(*ui_->mainTitleWaiting, ombrelDefaultTextColor());
    setTextColor(*ui_->titlePopup, ombrelDefaultTextColor());
    ui_->titleWaiting->setFont(Theme::defaultFontOfSize(13));
    ui_->mainTitleWaiting->setFont(Theme::boldDefaultFontOfSize(17));
    ui_->titlePopup->setFont(Theme::boldDefaultFontOfSize(17));
    ui_->message->setFont(Theme::defaultFontOfSize(14));
    ui_->imagePopup->setPixmap(ombrel::ui::imageNamed("MyPopupOver_image"));
    ui_->titlePopup->hide();
    ui_->imagePopup->show();
    ui_->horizontalLine->changeColor(ombrelVeryLightGreyColor());
    ui_->button->select();
    connect(ui_->button, &QAbstractButton::clicked, this, &MyPopupOver::cancel);
}

void MyPopupOver::addToSuperview(QWidget& host) {
    host_ = &host;
    // Frozen as a whole: when it works again, each control is as it was before.
    host.setEnabled(false);
    // Blurred once, not again under each frame of a spinner.
    ombrel::ui::keepBlurredPicture(host, true);
    ombrel::ui::holdBlur(host, kHostBlurRadius, ombrel::ui::UiSettings::current().popupFade);
    // Marks a hold that must be given back once, with the same radius: by close, or by
    // takeViewAway if close did not run.
    holdsBlur_ = true;
    root_.standOver(host);
    ombrel::ui::fadeView(*root_, 1, ombrel::ui::UiSettings::current().popupFade);
}

// Stacks header, line and content, and sizes the root around them. With a header of 40, a line of
// 1 and content of 200 by 100, the container starts at y = 41 and popupView is 200 by 141; the
// root adds the margin on both sides. Title and image share the header's place, so only one of
// them should be visible.
void MyPopupOver::frameContent(QSize size) {
    const int header = ui_->titlePopup->height();
    const int line = ui_->horizontalLine->height();
    const auto margin = static_cast<int>(geometry::kPopupWaitingMargin);
    ui_->popupView->setGeometry(margin, margin, size.width(), header + line + size.height());
    ui_->titlePopup->setGeometry(0, 0, size.width(), header);
    ui_->imagePopup->setGeometry(0, 0, size.width(), header);
    ui_->horizontalLine->setGeometry(0, header, size.width(), line);
    ui_->containerView->setGeometry(0, header + line, size.width(), size.height());
    root_->setFixedSize(ui_->popupView->width() + 2 * margin,
                        ui_->popupView->height() + 2 * margin);
    root_.centre();
}

void MyPopupOver::placeInContainer(QWidget& view) {
    // The size the view has on arrival is the one the popup is built around, so it must be sized
    // beforehand.
    NSUITools::addConstraint(LayoutAttribute::Width, &view, static_cast<float>(view.width()));
    NSUITools::addConstraint(LayoutAttribute::Height, &view, static_cast<float>(view.height()));
    view.setParent(ui_->containerView);
    // Needed because Qt hides a widget when its parent changes.
    view.show();
    NSUITools::autoEdgeView(&view, ui_->containerView);
    frameContent(view.size());
}

void MyPopupOver::setContentView(QWidget* view) {
    if (!root_ || view == nullptr) {
        return;
    }
    // Puts the header back to the image, so a title has to be set after the content, not before.
    ui_->titlePopup->hide();
    ui_->imagePopup->show();
    // Content without a parent of its own goes with the popup.
    if (view->parentWidget() != nullptr) {
        // Noted before placeInContainer changes the parent; afterwards the view's origin could no
        // longer be read from it.
        content_ = view;
        contentOrigin_ = view->parentWidget();
    }
    placeInContainer(*view);
}

void MyPopupOver::setPopupTitle(const QString& title) {
    if (!root_) {
        return;
    }
    ui_->titlePopup->setText(title);
    ui_->titlePopup->show();
    ui_->imagePopup->hide();
}

void MyPopupOver::displayForTitle(const QString& title, const QString& message) {
    if (!root_) {
        return;
    }
    ui_->titlePopup->hide();
    ui_->imagePopup->show();
    ui_->waitingView->hide();
    ui_->messageView->move(5, 5);
    ui_->messageView->changeColor(ombrelWhiteColor());
    ui_->messageView->setCornerRadius(0);
    // Swaps the header from the image, just restored, to the title; an empty title still hides the
    // image.
    setPopupTitle(title);
    ui_->message->setText(message);
    placeInContainer(*ui_->messageView);
}

void MyPopupOver::displayNetworkError() {
    displayForTitle("Network error", "Please wait while reconnecting");
    // displayForTitle returns silently without a view, so the test is repeated before the button
    // is touched.
    if (!root_) {
        return;
    }
    // Without the button the user can't dismiss this popup from here; code has to call close.
    ui_->button->hide();
    dropActivityIndicator();
    activityIndicator_ = addActivityIndicator(*ui_->messageView);
}

CustomActivityIndicator* MyPopupOver::addActivityIndicator(QWidget& parent) {
    // The size of the waiting panel, at the parent's bottom-left corner.
    const QSize size = ui_->waitingView->size();
    // In a parent 200 high, with a waiting panel 80 high, the indicator starts at y = 120. On the
    // waiting panel itself it starts at 0 and covers it. The parent owns it.
    auto* indicator = new CustomActivityIndicator(
        QRect(QPoint(0, parent.height() - size.height()), size), &parent);
    indicator->setHidesWhenStopped(true);
    return indicator;
}

void MyPopupOver::displayWaitingViewWithTitle(const QString& text) {
    if (!root_) {
        return;
    }
    ui_->titlePopup->hide();
    ui_->imagePopup->show();
    // The waiting panel stands directly on the root, so the framed part with header, line and
    // container is put out of sight.
    ui_->popupView->hide();
    NSViewColor& waiting = *ui_->waitingView;
    waiting.move(5, 5);
    waiting.changeColor(ombrelWhiteColor());
    waiting.setCornerRadius(0);
    // "Loading" is shown as "(Loading)"; an empty text gives an empty label instead of "()".
    ui_->titleWaiting->setText(text.isEmpty() ? QString() : QString("(%1)").arg(text));
    dropActivityIndicator();
    activityIndicator_ = addActivityIndicator(waiting);
    NSUITools::addConstraint(LayoutAttribute::Width, &waiting, static_cast<float>(waiting.width()));
    NSUITools::addConstraint(LayoutAttribute::Height, &waiting,
                             static_cast<float>(waiting.height()));
    waiting.show();
    NSUITools::autoCenterView(&waiting, root_.get());
    // The root's size is worked out from the panel's, so the panel must have its final size by
    // now.
    const geometry::Size rootSize = geometry::popupWaitingRootSize(
        {static_cast<double>(waiting.width()), static_cast<double>(waiting.height())});
    NSUITools::addConstraint(LayoutAttribute::Width, root_.get(),
                             static_cast<float>(rootSize.width));
    NSUITools::addConstraint(LayoutAttribute::Height, root_.get(),
                             static_cast<float>(rootSize.height));
    root_->resize(toSize(rootSize));
    root_.centre();
}

void MyPopupOver::displayWaitingViewWithTitle(const QString& title, const QString& subtitle) {
    // The subtitle takes the bracketed line and the title the bold one above all; the one-argument
    // form leaves the bold line unchanged.
    displayWaitingViewWithTitle(subtitle);
    if (root_) {
        ui_->mainTitleWaiting->setText(title);
    }
}

void MyPopupOver::close() {
    if (host_) {
        // The host works again at once, not after the fade. This stands before the closing_ test,
        // so a repeated close enables it again too, while the blur is released only if still held.
        host_->setEnabled(true);
        if (holdsBlur_) {
            holdsBlur_ = false;
            ombrel::ui::keepBlurredPicture(*host_, false);
            ombrel::ui::releaseBlur(*host_, kHostBlurRadius,
                                    ombrel::ui::UiSettings::current().popupFade);
        }
    }
    // A second close during the fade, such as from another click, must not start a second fade and
    // removal.
    if (!root_ || closing_) {
        return;
    }
    closing_ = true;
    ombrel::ui::fadeView(*root_, 0, ombrel::ui::UiSettings::current().popupFade,
                         [this] { removeFromSuperview(); });
}

void MyPopupOver::cancel() {
    close();
}

void MyPopupOver::removeFromSuperview() {
    takeViewAway();
    // Deferred to the event loop, because this runs inside the fade's callback, which captured
    // this object.
    deleteLater();
}

// A closed popup passes here at the end of its fade and again in its destructor. The first pass
// clears the blur flag, the content and the indicator, so the second does not undo them twice.
void MyPopupOver::takeViewAway() {
    dropActivityIndicator();
    if (holdsBlur_ && host_) {
        // The blur stays as it is for the popup that takes this one's place, which
        // keeps a picture of its own.
        holdsBlur_ = false;
        ombrel::ui::keepBlurredPicture(*host_, false);
        ombrel::ui::dropBlurHold(*host_, kHostBlurRadius);
    }
    if (content_ && contentOrigin_) {
        // The content belongs to the view it came from: it goes back there, hidden.
        content_->hide();
        content_->setParent(contentOrigin_);
    }
    content_ = nullptr;
    // Comes last: content still under the root would otherwise leave with it instead of going back
    // to its origin.
    root_.takeAway();
}

void MyPopupOver::dropActivityIndicator() {
    if (activityIndicator_) {
        activityIndicator_->stopAnimating();
        activityIndicator_ = nullptr;
    }
}

QWidget* MyPopupOver::view() const {
    return root_.get();
}

CustomActivityIndicator* MyPopupOver::activityIndicator() const {
    return activityIndicator_;
}

QWidget* MyPopupOver::superview() const {
    return host_;
}

// Each outlet returns null once the view is gone, because the pointers in ui_ remain set after
// their widgets have left with the root.
#define MY_POPUP_OVER_OUTLET(Type, name)    \
    Type* MyPopupOver::name() const {       \
        return root_ ? ui_->name : nullptr; \
    }
MY_POPUP_OVER_OUTLET(NSViewColor, popupView)
MY_POPUP_OVER_OUTLET(NSViewColor, containerView)
MY_POPUP_OVER_OUTLET(NSViewLine, horizontalLine)
MY_POPUP_OVER_OUTLET(QLabel, titlePopup)
MY_POPUP_OVER_OUTLET(QLabel, imagePopup)
MY_POPUP_OVER_OUTLET(NSViewColor, messageView)
MY_POPUP_OVER_OUTLET(QLabel, message)
MY_POPUP_OVER_OUTLET(NSButtonColor, button)
MY_POPUP_OVER_OUTLET(NSViewColor, waitingView)
MY_POPUP_OVER_OUTLET(QLabel, mainTitleWaiting)
MY_POPUP_OVER_OUTLET(QLabel, titleWaiting)
#undef MY_POPUP_OVER_OUTLET
