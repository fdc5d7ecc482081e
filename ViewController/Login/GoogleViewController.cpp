/*
 * Shows Google's authorization page in the web view that the form provides. Each viewDidAppear()
 * builds the address anew from the log-in's parameters and the settings and loads it; the end of a
 * load is only logged.
 */
#include "ViewController/Login/GoogleViewController.h"

#include "ViewController/Web/PageAddress.h"
#include "platform/log/Log.h"
#include "ui_GoogleViewController.h"

namespace {
constexpr const char* kTag = "GOOGLE";
constexpr int kWidth = 520;
constexpr int kHeight = 700;
}  // namespace

GoogleViewController::GoogleViewController()
    : SocialLoginViewController(QStringLiteral("Log in with Google")),
      ui_(std::make_unique<Ui::GoogleViewController>()) {
    // The form must be built before webview() or backButton() is used, because setupUi() creates
    // the widgets they return.
    ui_->setupUi(contentView());
    resize(kWidth, kHeight);
}

GoogleViewController::~GoogleViewController() = default;

QWebEngineView* GoogleViewController::webview() {
    return ui_->webview;
}

NSButtonColor* GoogleViewController::backButton() {
    return ui_->backButton;
}

void GoogleViewController::viewDidAppear() {
    const QString query =
        params() + QLatin1Char('&') +
        ombrel::ui::queryPair(QStringLiteral("data-requestvisibleactions"),
                              QString::fromStdString(pagesSettings().googleAddActivity));
    page().loadPage(ombrel::ui::pageAddress(pagesSettings().googleAccountsHost,
                                            QStringLiteral("/o/oauth2/auth"), query));
}

void GoogleViewController::didFinishLoad(const QUrl& address) {
    platform::log::info(
        kTag, "didFinishLoadForFrame: " + ombrel::ui::loggedAddress(address).toStdString());
}
