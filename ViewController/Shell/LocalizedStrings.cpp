#include "ViewController/Shell/LocalizedStrings.h"

#include <QHash>

namespace ombrel::ui {
namespace {

const QHash<QString, QString>& englishTable() {
    static const QHash<QString, QString> table{
        // The menus of the status-bar item and of the dock.
        {"Log out", "Log out"},
        {"Show window", "Show window"},
        // The log-in screen.
        {"no_network_key", "No network connection. Ombrel reconnects when it is back."},
        {"bad_login_or_password_key", "Wrong e-mail address or password."},
        {"default_login_error_key", "The log-in failed. Please try again."},
        // The validating text field.
        {"required_key", "This field is required"},
    };
    return table;
}

}  // namespace

QString localizedString(const QString& key) {
    return englishTable().value(key, key);
}

}  // namespace ombrel::ui
