#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class FacebookSession;

// Whether the session has a token now, and why not.
struct FacebookTokenResult {
    bool valid = false;
    std::optional<QString> error;
};

// The answer to a Graph request.
struct FacebookRequestResult {
    // The answer's body as text (UTF-8); empty without an answer.
    QString result;
    // The Graph path asked for.
    QString request;
    // The body as it came, and the session that sent the request; none without an
    // answer.
    std::optional<QByteArray> raw;
    const FacebookSession* sender = nullptr;
};

// The screen that made a Facebook session. Called on the main thread.
class FacebookSessionDelegate {
  public:
    virtual ~FacebookSessionDelegate() = default;
    virtual void tokenResult(const FacebookTokenResult& result) = 0;
    virtual void requestResult(const FacebookRequestResult& result) = 0;
    // YES: the delegate shows the authorize page itself, the session does nothing more.
    virtual bool needsAuthentication(const QUrl& /*page*/, const QString& /*scope*/) {
        return false;
    }
    virtual void didDismissUI(FacebookSession& /*session*/) {}
};
