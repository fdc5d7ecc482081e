#include "ViewController/Placeholders/LoginViewController.h"

#include "ViewController/Shell/LocalizedStrings.h"
#include "ui_LoginViewController.h"

LoginViewController::LoginViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::LoginViewController>()) {
    ui_->setupUi(contentView());
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::signUpWithLogin(const QString& login, const QString& /*password*/) {
    record("signUpWithLogin:" + login.toStdString());
}

void LoginViewController::updateReachabilityWithValue(bool reachable) {
    record(reachable ? "updateReachabilityWithValue:YES" : "updateReachabilityWithValue:NO");
    ui_->errorLabel->setText(
        reachable ? QString() : ombrel::ui::localizedString(QStringLiteral("no_network_key")));
}

QString LoginViewController::errorText() const {
    return ui_->errorLabel->text();
}

void LoginViewController::logout() {
    record("logout");
}

void LoginViewController::syncLogout(std::function<void()> done) {
    record("syncLogout");
    if (done) {
        done();
    }
}

void LoginViewController::reconnect() {
    record("reconnect");
}

void LoginViewController::connectionDidSucceedWithType(std::int32_t /*type*/) {
    record("connectionDidSucceedWithType");
}
