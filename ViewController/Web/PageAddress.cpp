/*
 * Builds page addresses from separately set parts, and makes the shortened form for the log.
 */
#include "ViewController/Web/PageAddress.h"

namespace ombrel::ui {

QUrl pageAddress(const std::string& host, const QString& path, const QString& encodedQuery) {
    QUrl address(QString::fromStdString(host), QUrl::StrictMode);
    QString base = address.path();
    // Trailing slashes go so that the join has just one: a host path "/app/" with "/login" gives
    // "/app/login".
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    address.setPath(base + path);
    address.setQuery(encodedQuery, QUrl::TolerantMode);
    address.setFragment(QString());
    return address;
}

// Encoding both sides keeps separators inside a value from splitting it: "a" and "b&c" give
// "a=b%26c".
QString queryPair(const QString& name, const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
           QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString loggedAddress(const QUrl& address) {
    return address.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString();
}

}  // namespace ombrel::ui
