/*
 * Opens an address with the desktop's handler only after a strict parse shows an http or https
 * scheme and a host; a refusal logs the scheme alone and returns false.
 */
#include "platform/urlopener/UrlOpener.h"

#include "platform/log/Log.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace platform::urlopener {

namespace {

// Strict mode leaves a malformed address invalid where the default mode would try to repair it, so
// isWebAddress refuses it instead of accepting a corrected guess.
QUrl parsed(const std::string& address) {
    return QUrl(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())),
                QUrl::StrictMode);
}

}  // namespace

bool isWebAddress(const std::string& address) {
    const QUrl url = parsed(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !url.host().isEmpty();
}

bool DesktopUrlOpener::open(const std::string& address) {
    if (!isWebAddress(address)) {
        // The address itself may carry a token in its query: only its scheme is logged.
        platform::log::warning("URL", "refused to open an address of scheme \"" +
                                          parsed(address).scheme().toStdString() + "\"");
        return false;
    }
    return QDesktopServices::openUrl(parsed(address));
}

}  // namespace platform::urlopener
