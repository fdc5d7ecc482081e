/*
 * Drives log-in, log-out and reconnection through the connection controller, which gets this
 * screen as a weak delegate and answers through the connection and disconnection callbacks. A
 * start that the controller accepts shows a waiting popup, and the callbacks take it down. Success
 * leads to loadUserData, which opens the home screen only if the session holder is connected;
 * failure fills the error label. The injected controller, holder and background log-out must be in
 * place before these operations run.
 */
#include "ViewController/Placeholders/LoginViewController.h"

#include "ViewController/App/BackgroundLogout.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "platform/log/Log.h"
#include "ui_LoginViewController.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr const char* kTag = "LOGIN";
}  // namespace

LoginViewController::LoginViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::LoginViewController>()) {
    ui_->setupUi(contentView());
    // Enough of a form to log in by hand until the log-in screen is built.
    auto logInFromForm = [this] {
        logIn(ui_->loginField->text().toStdString(), ui_->passwordField->text().toStdString());
    };
    connect(ui_->loginButton, &QPushButton::clicked, this, logInFromForm);
    connect(ui_->passwordField, &QLineEdit::returnPressed, this, logInFromForm);
}

LoginViewController::~LoginViewController() = default;

std::weak_ptr<LoginViewController> LoginViewController::weakSelf() {
    // shared_from_this needs a shared_ptr that already owns the screen, so this can't be used from
    // the constructor. The cast is needed because the pointer comes back with a base type.
    return std::static_pointer_cast<LoginViewController>(shared_from_this());
}

void LoginViewController::signUpWithLogin(const QString& login, const QString& /*password*/) {
    // Only the login goes into the record; the password is left out.
    record("signUpWithLogin:" + login.toStdString());
}

void LoginViewController::updateReachabilityWithValue(bool reachable) {
    record(reachable ? "updateReachabilityWithValue:YES" : "updateReachabilityWithValue:NO");
    // Atomic, because isReachable reads it on the connection thread while this method writes it.
    reachable_ = reachable;
    ui_->errorLabel->setText(
        reachable ? QString() : ombrel::ui::localizedString(QStringLiteral("no_network_key")));
}

QString LoginViewController::errorText() const {
    return ui_->errorLabel->text();
}

void LoginViewController::logIn(const std::string& login, const std::string& password) {
    record("logIn");
    // The popup appears only when the controller returns true; otherwise the form stays as it is.
    if (connectionController_->loginWithUsername(login, password, weakSelf())) {
        displayWaitingPopupForTitle(QString::fromStdString(login));
    }
}

void LoginViewController::logout() {
    record("logout");
    // Cleared before the log-out is asked for, whatever its outcome; the login field keeps its
    // text.
    ui_->passwordField->clear();
    platform::log::info(kTag, "logoutWithDelegate");
    connectionController_->logoutWithDelegate(weakSelf());
}

void LoginViewController::syncLogout(std::function<void()> done) {
    record("syncLogout");
    // The lambda holds its own shared pointer to the controller, so the work doesn't depend on
    // this screen staying alive.
    backgroundLogout_->run([controller = connectionController_] { controller->syncLogout(); },
                           std::move(done));
}

void LoginViewController::reconnect() {
    record("reconnect");
    // With a session already open no new attempt is made, and the home screen is asked for
    // directly.
    if (userSessionHolder_->isConnected()) {
        platform::log::info(kTag, "Already connected");
        loadUserData();
        return;
    }
    platform::log::info(kTag, "### reconnectFromSessionWithDelegate !!!");
    if (connectionController_->reconnectFromSessionWithDelegate(weakSelf())) {
        // Takes down a popup left from an earlier attempt before the new one goes up.
        hidePopup();
        displayWaitingPopupForTitle(QString());
    }
}

void LoginViewController::connectionDidSucceedWithType(AuthenticationType /*type*/) {
    record("connectionDidSucceedWithType");
    platform::log::info(kTag, "Login succeed !");
    loadUserData();
    ui_->errorLabel->clear();
}

void LoginViewController::connectionWithTypeDidFailedWithCause(AuthenticationType /*type*/,
                                                               std::int32_t cause) {
    record("connectionWithTypeDidFailedWithCause:" + std::to_string(cause));
    hidePopup();
    platform::log::writef(platform::log::Level::Info, kTag, "failedCause:%d", cause);
    // This cause starts a log-out in the background and then goes on: as it is not
    // BadLoginOrPassword, the label shows the "default_login_error_key" text.
    if (cause == static_cast<std::int32_t>(LoginFailureCause::AlreadyLoggedIn)) {
        syncLogout();
    }
    const bool badCredentials =
        cause == static_cast<std::int32_t>(LoginFailureCause::BadLoginOrPassword);
    ui_->errorLabel->setText(
        ombrel::ui::localizedString(badCredentials ? QStringLiteral("bad_login_or_password_key")
                                                   : QStringLiteral("default_login_error_key")));
}

void LoginViewController::loadUserData() {
    // A reported success is checked against the holder, so without a connected session only the
    // popup goes away.
    if (!userSessionHolder_->isConnected()) {
        hidePopup();
        return;
    }
    platform::log::info(kTag, "### sessionHolder isConnected !!!");
    // The own profile comes with the profile screens; the home screen opens without it.
    if (auto navigation = delegate()) {
        navigation->displayContacts(nullptr);
    }
    hidePopup();
}
