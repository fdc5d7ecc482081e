/*
 * Builds the frame shared by the top-level screens and shows popups and the progress HUD over its
 * content area. The constructor loads the interface file and ties its parts together with
 * constraints. awakeFromNib comes later, since it needs the injected conference manager and a
 * shared pointer that already owns the screen; it sets colours and fonts and registers for
 * conference events. Calls that show a popup first go through replacePopup, so one is held at a
 * time, and handleError turns a failed request into a log entry and a popup.
 */
#include "ViewController/Base/BaseViewController.h"

#include "ViewController/Controls/MyImageView.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Layout/NSUITools.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Popups/MyProgressHUD.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/connection/requests/ServerResponseError.h"
#include "platform/log/Log.h"
#include "ui_BaseViewController.h"

#include <QLabel>
#include <QLayout>
#include <QPalette>

#include <cmath>

namespace {

constexpr std::string_view kTag = "BaseViewController";

// Gives the log a text even without a message, so handleError can pass on an empty result of
// extractErrorContent.
std::string describe(const google::protobuf::Message* message) {
    if (message == nullptr) {
        return "(null)";
    }
    return message->GetTypeName() + " {" + message->ShortDebugString() + "}";
}

}  // namespace

BaseViewController::BaseViewController() : ui_(std::make_unique<Ui::BaseViewController>()) {
    // Must precede layOutFrame, which reads the sizes and positions that the interface file gives
    // the widgets.
    ui_->setupUi(this);
    layOutFrame();
}

BaseViewController::~BaseViewController() {
    if (conferenceManager_) {
        // Removal goes by the plain pointer, as weak_from_this has already expired in a
        // destructor. After unload this asks for the same removal a second time.
        conferenceManager_->removeDelegate(this);
    }
}

void BaseViewController::layOutFrame() {
    // The frame follows the screen's size; popups and HUDs are centred in it the same way.
    NSUITools::autoEdgeView(ui_->backgroundImageView, this);
    for (LayoutAttribute edge :
         {LayoutAttribute::Left, LayoutAttribute::Right, LayoutAttribute::Top}) {
        NSUITools::addEdgeConstraint(edge, this, ui_->headerView);
    }
    // The constraint is kept so that setHeaderHeight can change it later.
    headerHeight_ = NSUITools::addConstraint(LayoutAttribute::Height, ui_->headerView,
                                             static_cast<float>(ui_->headerView->height()));
    NSUITools::addEdgeConstraint(LayoutAttribute::Left, this, ui_->headerLine);
    NSUITools::addEdgeConstraint(LayoutAttribute::Right, this, ui_->headerLine);
    // The line hangs from the header's bottom and the content from the line's bottom, so a new
    // header height moves both without further work.
    NSUITools::addConstraint(LayoutAttribute::Top, ui_->headerLine, ui_->headerView,
                             LayoutAttribute::Bottom, 0);
    NSUITools::addConstraint(LayoutAttribute::Height, ui_->headerLine,
                             static_cast<float>(ui_->headerLine->height()));
    for (LayoutAttribute edge :
         {LayoutAttribute::Left, LayoutAttribute::Right, LayoutAttribute::Bottom}) {
        NSUITools::addEdgeConstraint(edge, this, ui_->contentView);
    }
    NSUITools::addConstraint(LayoutAttribute::Top, ui_->contentView, ui_->headerLine,
                             LayoutAttribute::Bottom, 0);
    // The title stretches with the header.
    NSUITools::addEdgeConstraint(LayoutAttribute::Left, ui_->headerView, ui_->titleTextField,
                                 static_cast<float>(ui_->titleTextField->x()));
    // QRect::right() is one less than the true edge, hence the + 1. A title at x 20 and 360 wide
    // in a header of 400 gives 379 + 1 - 400 = -20, an inset of 20 that holds as the header grows.
    NSUITools::addEdgeConstraint(
        LayoutAttribute::Right, ui_->headerView, ui_->titleTextField,
        static_cast<float>(ui_->titleTextField->geometry().right() + 1 - ui_->headerView->width()));
    NSUITools::addEdgeConstraint(LayoutAttribute::Top, ui_->headerView, ui_->titleTextField,
                                 static_cast<float>(ui_->titleTextField->y()));
}

void BaseViewController::awakeFromNib() {
    style();
    if (conferenceManager_) {
        // Registered once, however often this runs.
        conferenceManager_->removeDelegate(this);
        // Needs a shared pointer that owns the screen; in the constructor weak_from_this would
        // still be empty.
        conferenceManager_->addDelegate(weak_from_this());
    }
}

void BaseViewController::style() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ombrelWhiteColor());
    setPalette(palette);
    // Without this Qt does not paint the palette's window colour behind a child widget.
    setAutoFillBackground(true);
    ui_->headerView->setCornerRadius(0);
    ui_->headerView->changeColor(ombrelWhiteColor());
    ui_->headerLine->changeColor(ombrelLightGreyColor());
    ombrel::ui::recolourTextField(*ui_->titleTextField, ombrelDefaultTextColor());
    ui_->titleTextField->setFont(Theme::boldDefaultFontOfSize(20));

    // Only direct children of the content area are themed; widgets nested deeper keep the looks
    // they were given.
    const auto children = ui_->contentView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (auto* field = qobject_cast<NSTextFieldColor*>(child)) {
            Theme::applyDefaultThemeForTextField(*field->textfield());
            field->setFocusRingType(NSTextFieldColor::FocusRing::None);
        } else if (!ombrel::ui::recolourTextField(*child, ombrelDefaultTextColor())) {
            ombrel::ui::recolourButtonTitle(*child, ombrelDefaultTextColor());
        }
    }
    // The blur the popups and the HUD turn up; at 0 the content draws as it is.
    if (ombrel::ui::blurOf(*ui_->contentView) == nullptr) {
        ombrel::ui::installBlur(*ui_->contentView, 0);
    }
}

// Each display method starts here and then fills the new popup, so no content or title of the
// former one carries over.
void BaseViewController::replacePopup() {
    if (myPopupOver_) {
        myPopupOver_->removeFromSuperview();
    }
    myPopupOver_ = new MyPopupOver(*ui_->contentView);
}

void BaseViewController::displayPopupWithView(QWidget* view) {
    replacePopup();
    myPopupOver_->setContentView(view);
}

void BaseViewController::displayPopupWithView(QWidget* view, const QString& title) {
    replacePopup();
    myPopupOver_->setContentView(view);
    myPopupOver_->setPopupTitle(title);
}

void BaseViewController::displayForTitle(const QString& title, const QString& message) {
    replacePopup();
    myPopupOver_->displayForTitle(title, message);
}

void BaseViewController::displayNetworkError() {
    replacePopup();
    myPopupOver_->displayNetworkError();
}

void BaseViewController::displayWaitingPopupForTitle(const QString& title,
                                                     const QString& subtitle) {
    replacePopup();
    myPopupOver_->displayWaitingViewWithTitle(title, subtitle);
}

void BaseViewController::displayWaitingPopupForTitle(const QString& title) {
    replacePopup();
    myPopupOver_->displayWaitingViewWithTitle(title);
}

// The HUD is held apart from the popup, so showing one leaves the other standing.
void BaseViewController::displayHUDWithText(const QString& text) {
    // Its close still runs when it is due; only its view goes now.
    if (myProgressHUD_) {
        myProgressHUD_->removeView();
    }
    myProgressHUD_ = new MyProgressHUD(*ui_->contentView, text);
}

void BaseViewController::hidePopup() {
    if (myPopupOver_) {
        myPopupOver_->close();
        // Forgotten at once, so the next display call builds a new popup and does not touch the
        // one that is closing.
        myPopupOver_ = nullptr;
    }
}

// Null stands for two cases: the error is no server response, or the response carries no
// extension. Otherwise the returned pointer shares ownership with the response, so a caller may
// keep the payload after the error itself is gone.
std::shared_ptr<const google::protobuf::Message> BaseViewController::extractErrorContent(
    const platform::Error& error) {
    std::shared_ptr<const OMErrorResponse> serverError = ServerResponseError::serverError(error);
    if (!serverError) {
        return nullptr;
    }
    platform::log::info(kTag, "Error Response " + serverError->ShortDebugString());
    const google::protobuf::Message* payload = serverError->getFirstExtension();
    if (payload == nullptr) {
        return nullptr;
    }
    // Kept alive by the error response that holds it.
    return std::shared_ptr<const google::protobuf::Message>(serverError, payload);
}

// The payload is only logged; the user sees the same message whatever the server sent.
void BaseViewController::handleError(const platform::Error& error) {
    std::shared_ptr<const google::protobuf::Message> content = extractErrorContent(error);
    platform::log::info(kTag, "errorContent:" + describe(content.get()));
    displayForTitle("Error", "An error occurred. Please try again.");
}

bool BaseViewController::isReachable() const {
    if (auto navigation = delegate_.lock()) {
        // Only an explicit false counts as unreachable; a missing answer, like a delegate that has
        // gone, gives true.
        return navigation->isReachable().value_or(true);
    }
    return true;
}

void BaseViewController::hideHeaderLine() {
    ui_->headerLine->hide();
}

// Sets the height in two places that have to agree, the stored constraint and the widget's fixed
// height. The widget takes whole pixels, so 43.6 becomes 44, and a height of 0 hides the header
// altogether.
void BaseViewController::setHeaderHeight(double height) {
    if (headerHeight_) {
        headerHeight_->constant = height;
    }
    // A constant height is the view's fixed height, which the frame's layout keeps.
    ui_->headerView->setFixedHeight(static_cast<int>(std::lround(height)));
    ui_->headerView->setVisible(height > 0);
    if (QLayout* frame = layout()) {
        // Makes the layout drop its cached sizes, so the line and the content are placed again
        // under the new header.
        frame->invalidate();
    }
}

// Does nothing here; a screen that reacts to invitations overrides it.
void BaseViewController::invitationReceived(const std::shared_ptr<Invitation>& /*invitation*/,
                                            Date /*time*/) {}

// Leaves the manager itself in place, so a later awakeFromNib registers the screen again.
void BaseViewController::unload() {
    if (conferenceManager_) {
        conferenceManager_->removeDelegate(this);
    }
}

// Null before the first popup, after hidePopup, and once the popup's widget has been deleted,
// since the QPointer clears itself.
MyPopupOver* BaseViewController::myPopupOver() const {
    return myPopupOver_;
}

MyProgressHUD* BaseViewController::myProgressHUD() const {
    return myProgressHUD_;
}

// This and the accessors below return widgets of the frame, which live as long as the screen and
// are not the caller's to delete.
NSViewLine* BaseViewController::headerLine() const {
    return ui_->headerLine;
}

NSViewColor* BaseViewController::headerView() const {
    return ui_->headerView;
}

QLabel* BaseViewController::titleTextField() const {
    return ui_->titleTextField;
}

QWidget* BaseViewController::contentView() const {
    return ui_->contentView;
}

MyImageView* BaseViewController::backgroundImageView() const {
    return ui_->backgroundImageView;
}
