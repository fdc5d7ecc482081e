/*
 * Decides whether an address the browser reached is the configured success page, and reads the
 * log-in's outcome out of such an address. The two halves are independent: redirectOf() does not
 * call matches(), so the caller must ask that first. Parameters are looked up in still encoded
 * text and decoded one by one.
 */
#include "ViewController/Login/FacebookSuccessPage.h"

#include <QByteArray>
#include <QHostAddress>
#include <QStringList>

#include <cmath>

namespace {

// A missing port becomes the scheme's default, so an https address without a port equals one with
// ":443".
int effectivePort(const QUrl& address) {
    const QString scheme = address.scheme();
    return address.port(scheme == QLatin1String("https")  ? 443
                        : scheme == QLatin1String("http") ? 80
                                                          : -1);
}

bool isLoopback(const QString& host) {
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

// "+" is replaced before the percent escapes are decoded; the other way round, a real plus sent as
// "%2B" would turn into a space.
QString formDecoded(QByteArray encoded) {
    encoded.replace('+', ' ');
    return QUrl::fromPercentEncoding(encoded);
}

std::optional<QString> parameterIn(const QString& name, const QString& encodedPairs) {
    // Splitting comes before decoding, so an escaped separator stays inside its value: "a=1%262"
    // gives "1&2". A key without "=" counts as found, with an empty value.
    for (const QString& pair : encodedPairs.split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? pair : pair.left(equals);
        if (formDecoded(key.toLatin1()).compare(name, Qt::CaseInsensitive) == 0) {
            return equals < 0 ? QString() : formDecoded(pair.mid(equals + 1).toLatin1());
        }
    }
    return std::nullopt;
}

}  // namespace

FacebookSuccessPage::FacebookSuccessPage(const std::string& address, bool allowLoopbackHttp)
    : address_(QString::fromStdString(address), QUrl::StrictMode),
      allowLoopbackHttp_(allowLoopbackHttp) {}

bool FacebookSuccessPage::matches(const QUrl& address) const {
    if (!address.isValid() || !address_.isValid()) {
        return false;
    }
    const QString scheme = address.scheme();
    const bool secure = scheme == QLatin1String("https");
    const bool plainOnLoopback =
        allowLoopbackHttp_ && scheme == QLatin1String("http") && isLoopback(address.host());
    if (!secure && !plainOnLoopback) {
        return false;
    }
    const int port = plainOnLoopback ? address.port() : effectivePort(address);
    const int expectedPort = plainOnLoopback ? address_.port() : effectivePort(address_);
    return address.host().compare(address_.host(), Qt::CaseInsensitive) == 0 &&
           port == expectedPort && address.path() == address_.path();
}

FacebookRedirect FacebookSuccessPage::redirectOf(const QUrl& address) {
    FacebookRedirect redirect;
    if (auto token = extractParameter(QStringLiteral("access_token"), address);
        token && !token->isEmpty()) {
        redirect.accessToken = std::move(token);
    }
    if (auto seconds = extractParameter(QStringLiteral("expires_in"), address)) {
        bool number = false;
        const double value = seconds->toDouble(&number);
        redirect.expiresIn = number && std::isfinite(value) ? value : 0;
    }
    redirect.errorDescription = extractParameter(QStringLiteral("error_description"), address);
    return redirect;
}

std::optional<QString> FacebookSuccessPage::extractParameter(const QString& name,
                                                             const QUrl& address) {
    if (address.hasFragment()) {
        // A parameter present in the fragment wins even when its value is empty.
        if (auto value = parameterIn(name, address.fragment(QUrl::FullyEncoded))) {
            return value;
        }
    }
    if (address.hasQuery()) {
        return parameterIn(name, address.query(QUrl::FullyEncoded));
    }
    return std::nullopt;
}
