/*
 * Runs one log-in attempt for each display of the page: viewDidAppear makes a session and loads
 * the dialog, and the address taker catches the redirect that ends it. The token passes through
 * the session and comes back by tokenResult within the same call, then handOver sends it from
 * another thread. appearance_ and handingOver_ tie the late completion to the display that began
 * it. awakeFromNib has to run before the first redirect, since it installs the taker.
 */
#include "ViewController/Login/FaceBookViewController.h"

#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Shell/OffMainThread.h"
#include "ViewController/Web/PageAddress.h"
#include "platform/error/Error.h"
#include "platform/log/Log.h"
#include "ui_FaceBookViewController.h"

#include <QPushButton>
#include <QWebEngineView>

namespace {
constexpr const char* kTag = "FACEBOOK";
constexpr int kWidth = 520;
constexpr int kHeight = 700;
}  // namespace

FaceBookViewController::FaceBookViewController()
    : SocialLoginViewController(QStringLiteral("Log in with Facebook")),
      ui_(std::make_unique<Ui::FaceBookViewController>()) {
    ui_->setupUi(contentView());
    resize(kWidth, kHeight);
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
}

// Defined here because the header only forward-declares the generated Ui class, and the unique_ptr
// needs the full type to delete it.
FaceBookViewController::~FaceBookViewController() = default;

// shared_from_this needs a shared_ptr that already owns the controller, so the constructor cannot
// call this.
std::weak_ptr<FaceBookViewController> FaceBookViewController::weakSelf() {
    return std::static_pointer_cast<FaceBookViewController>(shared_from_this());
}

QWebEngineView* FaceBookViewController::webview() {
    return ui_->webview;
}

NSButtonColor* FaceBookViewController::backButton() {
    return ui_->backButton;
}

void FaceBookViewController::awakeFromNib() {
    SocialLoginViewController::awakeFromNib();
    // successPage_ also marks the set-up as done: a second call runs only the base part.
    if (successPage_) {
        return;
    }
    successPage_ = std::make_unique<FacebookSuccessPage>(pagesSettings().facebookSuccessPage,
                                                         pagesSettings().allowLoopbackHttp);
    ui_->cancelButton->unselect();
    ui_->cancelButton->setGrey();
    page().setAddressTaker([this](const QUrl& address) { return successPage_->matches(address); },
                           [this](const QUrl& address) { takeSuccessPage(address); });
}

void FaceBookViewController::viewDidAppear() {
    // A new number makes the completion of an earlier hand-over stale: one begun at display 1
    // comes back with 1 while appearance_ is 2. handedOver then leaves the flag alone, so it has
    // to be cleared here, or the new display could send no token.
    ++appearance_;
    handingOver_ = false;
    session_ = std::make_unique<FacebookSession>(
        QString::fromStdString(pagesSettings().facebookAppId), weakSelf(), page(), pagesSettings(),
        userDefaults_, webProfile());
    // Comes before the load, so that the dialog is not asked for with the cookies of an earlier
    // log-in.
    session_->invalidateCachedToken();
    session_->getAccessTokenWithServerParams(params());
}

void FaceBookViewController::cancel() {
    if (session_) {
        session_->didDismissUI();
    }
}

void FaceBookViewController::didCommitLoad(const QUrl& address) {
    platform::log::info(
        kTag, "didCommitLoadForFrame: {" + ombrel::ui::loggedAddress(address).toStdString() + "}");
}

void FaceBookViewController::didFinishLoad(const QUrl& address) {
    platform::log::info(
        kTag, "didFinishLoadForFrame: {" + ombrel::ui::loggedAddress(address).toStdString() + "}");
}

// The success page is taken before it loads: its address never reaches the view,
// the history or a log line.
void FaceBookViewController::takeSuccessPage(const QUrl& address) {
    platform::log::info(kTag,
                        "success page: {" + ombrel::ui::loggedAddress(address).toStdString() + "}");
    if (!session_) {
        return;
    }
    const FacebookRedirect redirect = FacebookSuccessPage::redirectOf(address);
    // Set before setAccessToken, which calls tokenResult before it returns.
    permissions_ = session_->requestedScope();
    session_->setAccessToken(redirect.accessToken, redirect.expiresIn, permissions_,
                             redirect.errorDescription);
}

void FaceBookViewController::tokenResult(const FacebookTokenResult& result) {
    if (!result.valid) {
        platform::log::info(kTag,
                            "token not valid: " + result.error.value_or(QString()).toStdString());
        return;
    }
    platform::log::info(kTag, "token valid !");
    if (session_ && session_->authToken()) {
        handOver(session_->authToken()->authenticationToken());
    }
}

// The token that the page read goes to the server; the credential store only keeps
// it for a later run, so a store that cannot be written does not stop the log-in.
void FaceBookViewController::handOver(const QString& token) {
    // A second token that arrives while one is under way is dropped, not queued.
    if (handingOver_ || !authenticationService_) {
        return;
    }
    handingOver_ = true;
    displayWaitingPopupForTitle(QString());
    // The worker holds its own service pointer and token copy and does not touch the controller,
    // which may be gone before the server answers. The completion gets only a weak pointer and the
    // display's number.
    ombrel::ui::runOffMainThread(
        "tokenhandover",
        [service = authenticationService_, token = token.toStdString()] {
            // The log-in's outcome reaches the log-in screen through the connection
            // controller; this call's own is of no use to the page.
            platform::Error ignored;
            service->sendExternalAccessToken(token, std::nullopt, &ignored);
        },
        [weak = weakSelf(), appearance = appearance_] {
            if (auto self = weak.lock()) {
                self->handedOver(appearance);
            }
        });
}

void FaceBookViewController::handedOver(std::uint64_t appearance) {
    if (appearance != appearance_) {
        return;
    }
    handingOver_ = false;
    hidePopup();
}

void FaceBookViewController::requestResult(const FacebookRequestResult& result) {
    platform::log::info(kTag, "result:Request: {" + result.request.toStdString() + "}\n" +
                                  result.result.toStdString());
}
