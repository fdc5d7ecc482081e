#pragma once

#include "platform/di/Container.h"

#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <memory>

class QWebEngineProfile;

// The browser profile of the embedded log-in pages. It is off the record: no cookie,
// cache entry or history of a social network's log-in reaches the disk, and the
// cookies live only as long as the process (the log-ins clear them anyway). The
// engine starts with the first page that asks for the profile, not with the
// application. The profile follows the cookies its pages are given, so that those of
// one site can be deleted. Main thread only; its pages go before it.
class WebProfile {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    WebProfile();
    ~WebProfile();
    WebProfile(const WebProfile&) = delete;
    WebProfile& operator=(const WebProfile&) = delete;

    // Made on first use.
    QWebEngineProfile& profile();
    bool isMade() const { return profile_ != nullptr; }

    // The cookies the pages hold now.
    const QList<QNetworkCookie>& cookies() const { return cookies_; }
    void deleteAllCookies();
    // Deletes the cookies that a page of `host` would be sent, over http or https.
    void deleteCookiesForHost(const QString& host);

  private:
    void cookieAdded(const QNetworkCookie& cookie);
    void cookieRemoved(const QNetworkCookie& cookie);

    std::unique_ptr<QWebEngineProfile> profile_;
    QList<QNetworkCookie> cookies_;
};
