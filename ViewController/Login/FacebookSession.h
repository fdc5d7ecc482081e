#pragma once

#include "ViewController/Login/FacebookAccessToken.h"
#include "ViewController/Login/FacebookSessionDelegate.h"
#include "ViewController/Login/LoginPagesSettings.h"
#include "ViewController/Web/CertificatePin.h"
#include "ViewController/Web/WebPageLoader.h"
#include "platform/defaults/UserDefaults.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class WebProfile;

// Facebook's web log-in and Graph API for one screen: the OAuth pages in the
// screen's web view, the access token that a success page hands back (with its
// expiry and permissions), a cache of that token across runs, and Graph requests
// with it. The delegate, held weakly, hears of every token (or why there is none)
// and of every Graph answer, on the main thread. Lives as long as its screen.
class FacebookSession {
  public:
    // The cache: the token in the protected credential store, its expiry (seconds
    // since 1970) and permissions in the user defaults.
    static constexpr std::string_view kTokenKey = "FBAStoreccessToken";
    static constexpr std::string_view kExpiryKey = "FBStoreTokenExpiry";
    static constexpr std::string_view kPermissionsKey = "FBStoreAccessPermissions";

    using Parameters = std::vector<std::pair<QString, QString>>;

    // `cookies` may be none (nothing to delete); the session copies what it needs of
    // `settings`.
    FacebookSession(QString appID, std::weak_ptr<FacebookSessionDelegate> delegate,
                    WebPageLoader& webview, const LoginPagesSettings& settings,
                    std::shared_ptr<platform::defaults::UserDefaults> defaults,
                    std::shared_ptr<WebProfile> cookies);
    ~FacebookSession();
    FacebookSession(const FacebookSession&) = delete;
    FacebookSession& operator=(const FacebookSession&) = delete;

    // Drops the token in memory and loads the dialog with the server's query
    // (percent-encoded "name=value" pairs); the host and path stay the configured ones.
    void getAccessTokenWithServerParams(const QString& params);
    // The token from memory or the cache when it is good enough for the permissions
    // (none: no scope), else the authorize page.
    void getAccessTokenForPermissions(const std::optional<QStringList>& permissions, bool cached);
    // Called by the screen that read the success page: keeps the token (none: no
    // token) and tells the delegate.
    void setAccessToken(const std::optional<QString>& token, double expires,
                        const QString& permissions, const std::optional<QString>& error);
    // Drops the token in memory, the cached one, and the cookies of Facebook's site.
    void invalidateCachedToken();
    // A Graph request with the token (none in memory: nothing happens and the delegate
    // hears nothing); `path` such as "me/feed", a query of its own allowed.
    void sendRequest(const QString& path, const Parameters& params, bool usePostRequest);
    void didDismissUI();

    const std::optional<FacebookAccessToken>& authToken() const { return authToken_; }
    // The scope that the last authorize page asked for, which its success page
    // grants.
    const QString& requestedScope() const { return requestedScope_; }
    // Where Facebook sends the browser with the token.
    const std::string& successPage() const { return successPage_; }

  private:
    void keepAccessToken(const std::optional<QString>& token, double expires,
                         const QString& permissions);
    void tellDelegateAboutToken(const std::optional<QString>& error);
    void readCachedToken();
    void writeCachedToken(const FacebookAccessToken& token);
    void requestFinished(QNetworkReply& reply, const QString& path);
    QNetworkAccessManager& network();

    QString appID_;
    std::weak_ptr<FacebookSessionDelegate> delegate_;
    WebPageLoader& webview_;
    std::string webHost_;
    std::string graphHost_;
    std::string successPage_;
    std::chrono::milliseconds graphTimeout_;
    CertificatePin pin_;
    std::shared_ptr<platform::defaults::UserDefaults> defaults_;
    std::shared_ptr<WebProfile> cookies_;
    std::optional<FacebookAccessToken> authToken_;
    QString requestedScope_;
    std::unique_ptr<QNetworkAccessManager> network_;
};
