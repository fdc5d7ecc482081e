#pragma once

#include "ViewController/Web/CertificatePin.h"
#include "ViewController/Web/WebPageLoader.h"

#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class QWebEngineCertificateError;

// The page of the embedded social log-in views. Every address it is about to load,
// server redirects and fragments included, is first matched against the address
// that the screen takes (the success page, whose address carries the access token):
// a matching address is never loaded, so it stays out of the history, the view and
// every log line, and the screen takes it when the main frame asked for it (a frame
// inside the page never hands a token). A certificate error refuses the load, unless
// the pin accepts the server's certificate; windows that a page opens are refused.
class SocialLoginPage : public QWebEnginePage, public WebPageLoader {
    Q_OBJECT

  public:
    using AddressMatcher = std::function<bool(const QUrl& address)>;
    using AddressTaker = std::function<void(const QUrl& address)>;

    SocialLoginPage(QWebEngineProfile& profile, CertificatePin pin, QObject* parent = nullptr);

    void setAddressTaker(AddressMatcher matches, AddressTaker take);

    void loadPage(const QUrl& address) override { load(address); }

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

  private:
    void certificateErrorRaised(QWebEngineCertificateError error);

    CertificatePin pin_;
    AddressMatcher matches_;
    AddressTaker take_;
};
