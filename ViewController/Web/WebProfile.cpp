/*
 * Builds the browser profile at the first request and mirrors its cookie store in a list, fed by
 * the store's added and removed signals. Deleting one host's cookies walks that list and asks the
 * store to drop each match; the entries leave the list when the store reports them gone. Before
 * the profile exists, both deletions do nothing and start no engine.
 */
#include "ViewController/Web/WebProfile.h"

#include "ViewController/Web/WebGraphics.h"

#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

namespace {

// RFC 6265's domain match: the cookie's domain is the host, or a domain above it.
bool domainMatches(const QNetworkCookie& cookie, const QString& host) {
    QString domain = cookie.domain().toLower();
    if (domain.startsWith(QLatin1Char('.'))) {
        domain.remove(0, 1);
    }
    const QString lowerHost = host.toLower();
    return !domain.isEmpty() &&
           (lowerHost == domain || lowerHost.endsWith(QLatin1Char('.') + domain));
}

}  // namespace

WebProfile::WebProfile() = default;

WebProfile::~WebProfile() = default;

QWebEngineProfile& WebProfile::profile() {
    if (!profile_) {
        // Comes before the constructor, since the shared drawing context must be filled in before
        // the engine's first profile.
        makeWebGraphics();
        // A profile without a storage name is off the record.
        profile_ = std::make_unique<QWebEngineProfile>();
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        QWebEngineCookieStore* store = profile_->cookieStore();
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, profile_.get(),
                         [this](const QNetworkCookie& cookie) { cookieAdded(cookie); });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, profile_.get(),
                         [this](const QNetworkCookie& cookie) { cookieRemoved(cookie); });
    }
    return *profile_;
}

void WebProfile::deleteAllCookies() {
    if (profile_) {
        profile_->cookieStore()->deleteAllCookies();
    }
}

void WebProfile::deleteCookiesForHost(const QString& host) {
    if (!profile_) {
        return;
    }
    for (const QNetworkCookie& cookie : cookies_) {
        if (domainMatches(cookie, host)) {
            profile_->cookieStore()->deleteCookie(cookie);
        }
    }
}

void WebProfile::cookieAdded(const QNetworkCookie& cookie) {
    // A cookie set again with the same name, domain and path replaces the held one, so the list
    // keeps one entry for it.
    cookieRemoved(cookie);
    cookies_.append(cookie);
}

void WebProfile::cookieRemoved(const QNetworkCookie& cookie) {
    cookies_.removeIf([&](const QNetworkCookie& held) { return held.hasSameIdentifier(cookie); });
}
