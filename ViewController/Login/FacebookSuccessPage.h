#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <string>

// What the success page's address says: the access token, its life and the reason
// there is none.
struct FacebookRedirect {
    std::optional<QString> accessToken;
    // Seconds; 0 when the address gives none, which means no expiry.
    double expiresIn = 0;
    std::optional<QString> errorDescription;
};

// Facebook's log-in success page, where its dialog sends the browser with the access
// token in the fragment, or the reason there is none in the query. An address is
// that page only when it is https, on the configured host (letter case aside) and
// port, at the exact path; plain http counts only on a loopback host, and only when
// the tests allow it. A token is read only from a whole parameter of that address,
// never from text found anywhere in it.
class FacebookSuccessPage {
  public:
    FacebookSuccessPage(const std::string& address, bool allowLoopbackHttp);

    const QUrl& address() const { return address_; }
    bool matches(const QUrl& address) const;

    static FacebookRedirect redirectOf(const QUrl& address);
    // The value of the parameter `name` (letter case aside) in the fragment, else in
    // the query, decoded as a form value ("+" is a space, then percent escapes in
    // UTF-8); none when neither has it. The first of several is taken.
    static std::optional<QString> extractParameter(const QString& name, const QUrl& address);

  private:
    QUrl address_;
    bool allowLoopbackHttp_;
};
