/*
 * Obtains an access token by way of a web page and then uses it for Graph requests. Asking for a
 * token either reuses a good one or loads a page and returns; in the second case the answer comes
 * later, when the screen reads the redirect and calls setAccessToken. Both ways end in
 * tellDelegateAboutToken, which writes the cache before it reports. authToken_ is the state they
 * share: sendRequest needs it, and it is cleared before a page is loaded.
 */
#include "ViewController/Login/FacebookSession.h"

#include "ViewController/Web/PageAddress.h"
#include "ViewController/Web/WebProfile.h"
#include "platform/error/Error.h"
#include "platform/log/Log.h"
#include "toolkit/KTKeychainWrapper.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <chrono>

namespace {

constexpr const char* kTag = "FACEBOOK";

using Clock = FacebookAccessToken::Clock;

double secondsSince1970(Clock::time_point when) {
    return std::chrono::duration<double>(when.time_since_epoch()).count();
}

// The Graph path without the slashes it may begin with, and the query it may carry.
std::pair<QString, QString> splitPath(const QString& path) {
    // "//me/feed?limit=5" becomes "me/feed" and "limit=5"; without a question mark the query is
    // empty.
    QString bare = path;
    while (bare.startsWith(QLatin1Char('/'))) {
        bare.remove(0, 1);
    }
    const qsizetype question = bare.indexOf(QLatin1Char('?'));
    if (question < 0) {
        return {bare, QString()};
    }
    return {bare.left(question), bare.mid(question + 1)};
}

}  // namespace

// The web view is kept by reference and must outlive the session. The delegate is weak because the
// screen that owns the session is itself the delegate, and a strong pointer would keep both alive.
FacebookSession::FacebookSession(QString appID, std::weak_ptr<FacebookSessionDelegate> delegate,
                                 WebPageLoader& webview, const LoginPagesSettings& settings,
                                 std::shared_ptr<platform::defaults::UserDefaults> defaults,
                                 std::shared_ptr<WebProfile> cookies)
    : appID_(std::move(appID)),
      delegate_(std::move(delegate)),
      webview_(webview),
      webHost_(settings.facebookWebHost),
      graphHost_(settings.facebookGraphHost),
      successPage_(settings.facebookSuccessPage),
      graphTimeout_(settings.graphRequestTimeout),
      pin_(settings.pinnedCertificateSha256),
      defaults_(std::move(defaults)),
      cookies_(std::move(cookies)) {}

FacebookSession::~FacebookSession() {
    // Requests still under way end with the network access, first of all: none of
    // them may reach the delegate now.
    delegate_.reset();
}

void FacebookSession::getAccessTokenWithServerParams(const QString& params) {
    // Otherwise authToken() would go on giving the old token while the user is in the dialog.
    authToken_.reset();
    webview_.loadPage(ombrel::ui::pageAddress(webHost_, QStringLiteral("/dialog/oauth"),
                                              QStringLiteral("display=popup&") + params));
}

void FacebookSession::getAccessTokenForPermissions(const std::optional<QStringList>& permissions,
                                                   bool cached) {
    const QString scope = permissions ? permissions->join(QLatin1Char(',')) : QString();
    // `cached` governs only the store: a token already in memory is considered either way.
    if (cached && !authToken_) {
        readCachedToken();
    }
    // A reused token is reported before this call returns, and is written to the cache again on
    // the way.
    if (authToken_ && authToken_->isGoodForScope(scope)) {
        tellDelegateAboutToken(std::nullopt);
        return;
    }
    authToken_.reset();
    QStringList query{ombrel::ui::queryPair(QStringLiteral("client_id"), appID_),
                      ombrel::ui::queryPair(QStringLiteral("redirect_uri"),
                                            QString::fromStdString(successPage_))};
    if (permissions) {
        query.append(ombrel::ui::queryPair(QStringLiteral("scope"), scope));
    }
    query.append(QStringLiteral("type=user_agent"));
    query.append(QStringLiteral("display=popup"));
    const QUrl page = ombrel::ui::pageAddress(graphHost_, QStringLiteral("/oauth/authorize"),
                                              query.join(QLatin1Char('&')));
    // A delegate that answers true takes the page over: nothing is loaded here, and
    // requestedScope_ keeps its earlier value.
    if (auto delegate = delegate_.lock(); delegate && delegate->needsAuthentication(page, scope)) {
        return;
    }
    requestedScope_ = scope;
    webview_.loadPage(page);
}

void FacebookSession::setAccessToken(const std::optional<QString>& token, double expires,
                                     const QString& permissions,
                                     const std::optional<QString>& error) {
    keepAccessToken(token, expires, permissions);
    tellDelegateAboutToken(error);
}

void FacebookSession::keepAccessToken(const std::optional<QString>& token, double expires,
                                      const QString& permissions) {
    // Cleared first, so that a redirect without a token also drops the previous one and is
    // reported as not valid.
    authToken_.reset();
    if (token) {
        authToken_.emplace(*token, expires, permissions);
    }
}

void FacebookSession::tellDelegateAboutToken(const std::optional<QString>& error) {
    FacebookTokenResult result;
    // The error is passed on only when there is no token; where both came, the token wins.
    if (authToken_) {
        writeCachedToken(*authToken_);
        result.valid = true;
    } else {
        result.error = error;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->tokenResult(result);
    }
}

void FacebookSession::readCachedToken() {
    platform::Error error;
    const auto token = KTKeychainWrapper::store()->read(kTokenKey, &error);
    if (error.isSet()) {
        platform::log::info(kTag, "The cached token cannot be read: " + error.description);
    }
    const auto permissions = defaults_->value(kPermissionsKey);
    // Without its permissions a token could not be judged by isGoodForScope, so both must be
    // there. The expiry may be absent.
    if (!token || !permissions || !permissions->is_string()) {
        return;
    }
    std::optional<Clock::time_point> expiry;
    if (const auto stored = defaults_->value(kExpiryKey); stored && stored->is_number()) {
        // The reverse of secondsSince1970; the cast takes floating seconds to the clock's whole
        // ticks.
        expiry = Clock::time_point(std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(stored->get<double>())));
    }
    authToken_.emplace(QString::fromStdString(*token), expiry,
                       QString::fromStdString(permissions->get<std::string>()));
}

void FacebookSession::writeCachedToken(const FacebookAccessToken& token) {
    // The cache only spares a later run the log-in: a failed write loses nothing now.
    platform::Error error;
    if (!KTKeychainWrapper::store()->write(kTokenKey, token.authenticationToken().toStdString(),
                                           &error)) {
        platform::log::info(kTag, "The token is not cached: " + error.description);
    }
    if (token.expiry()) {
        defaults_->setValue(kExpiryKey, secondsSince1970(*token.expiry()));
    } else {
        // An expiry left by an earlier token would otherwise be read back as this one's.
        defaults_->removeValue(kExpiryKey);
    }
    defaults_->setValue(kPermissionsKey, token.permissions().toStdString());
    defaults_->synchronize(nullptr);
}

void FacebookSession::invalidateCachedToken() {
    authToken_.reset();
    KTKeychainWrapper::store()->remove(kTokenKey);
    defaults_->removeValue(kExpiryKey);
    defaults_->removeValue(kPermissionsKey);
    defaults_->synchronize(nullptr);
    if (cookies_) {
        cookies_->deleteCookiesForHost(QUrl(QString::fromStdString(webHost_)).host());
    }
}

void FacebookSession::sendRequest(const QString& path, const Parameters& params,
                                  bool usePostRequest) {
    if (!authToken_) {
        return;
    }
    const auto [graphPath, ownQuery] = splitPath(path);
    // With the path "me/feed?limit=5", the token T and the parameter fields=name, a GET asks for
    // "limit=5&access_token=T&fields=name"; a POST keeps "limit=5" in the address and sends the
    // rest as its body.
    QStringList pairs{
        ombrel::ui::queryPair(QStringLiteral("access_token"), authToken_->authenticationToken())};
    for (const auto& [name, value] : params) {
        pairs.append(ombrel::ui::queryPair(name, value));
    }
    const QString form = pairs.join(QLatin1Char('&'));
    QString query = ownQuery;
    if (!usePostRequest) {
        query += (query.isEmpty() ? QString() : QStringLiteral("&")) + form;
    }
    QNetworkRequest request(
        ombrel::ui::pageAddress(graphHost_, QLatin1Char('/') + graphPath, query));
    // Qt aborts the transfer when no data moves for this long and still emits finished, so the
    // delegate hears of a time-out too.
    request.setTransferTimeout(static_cast<int>(graphTimeout_.count()));
    QNetworkReply* reply = nullptr;
    if (usePostRequest) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply = network().post(request, form.toUtf8());
    } else {
        reply = network().get(request);
    }
    // The choice has to be made within this signal: once it returns, Qt ends a request whose
    // errors were not ignored. Only a chain that the pin accepts goes on.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [reply, pin = pin_](const QList<QSslError>& errors) {
                         if (pin.accepts(reply->sslConfiguration().peerCertificateChain())) {
                             reply->ignoreSslErrors(errors);
                         }
                     });
    // The manager as context ends the connection with it. network_ is the last member declared and
    // so the first destroyed, while the members that the handler uses still exist.
    QObject::connect(reply, &QNetworkReply::finished, network_.get(),
                     [this, reply, path] { requestFinished(*reply, path); });
}

void FacebookSession::requestFinished(QNetworkReply& reply, const QString& path) {
    // A reply must not be deleted inside its own finished signal; deleteLater waits for the event
    // loop, so it can still be read below.
    reply.deleteLater();
    FacebookRequestResult result;
    result.request = path;
    // An answer of the server, an error status included, has a body to hand on.
    if (reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        const QByteArray body = reply.readAll();
        result.result = QString::fromUtf8(body);
        result.raw = body;
        result.sender = this;
    } else {
        // Qt's error text may quote the address, whose query holds the token.
        platform::log::writef(platform::log::Level::Info, kTag,
                              "Graph request without an answer (network error %d)",
                              static_cast<int>(reply.error()));
    }
    if (auto delegate = delegate_.lock()) {
        delegate->requestResult(result);
    }
}

void FacebookSession::didDismissUI() {
    if (auto delegate = delegate_.lock()) {
        delegate->didDismissUI(*this);
    }
}

// Made at the first Graph request, so a session used only to log in has no manager.
QNetworkAccessManager& FacebookSession::network() {
    if (!network_) {
        network_ = std::make_unique<QNetworkAccessManager>();
    }
    return *network_;
}
