/*
 * Decides at two points what an embedded page may load: navigation requests go through the
 * matcher, and certificate errors through the pin.
 */
#include "ViewController/Web/SocialLoginPage.h"

#include "platform/log/Log.h"

#include <QWebEngineCertificateError>

namespace {
constexpr const char* kTag = "WEBPAGE";
}  // namespace

SocialLoginPage::SocialLoginPage(QWebEngineProfile& profile, CertificatePin pin, QObject* parent)
    : QWebEnginePage(&profile, parent), pin_(std::move(pin)) {
    connect(this, &QWebEnginePage::certificateError, this,
            [this](QWebEngineCertificateError error) { certificateErrorRaised(std::move(error)); });
}

void SocialLoginPage::setAddressTaker(AddressMatcher matches, AddressTaker take) {
    matches_ = std::move(matches);
    take_ = std::move(take);
}

// Without a matcher every address loads. A matching address is refused in an inner frame too, but
// is handed over just for the main frame.
bool SocialLoginPage::acceptNavigationRequest(const QUrl& url, NavigationType /*type*/,
                                              bool isMainFrame) {
    if (!matches_ || !matches_(url)) {
        return true;
    }
    if (isMainFrame && take_) {
        take_(url);
    }
    return false;
}

void SocialLoginPage::certificateErrorRaised(QWebEngineCertificateError error) {
    // An error the engine calls final is refused even when the pin matches.
    if (error.isOverridable() && pin_.accepts(error.certificateChain())) {
        error.acceptCertificate();
        return;
    }
    // Logs the host alone, since the path and query may carry a token.
    platform::log::info(kTag, "certificate refused for " + error.url().host().toStdString() + ": " +
                                  error.description().toStdString());
    error.rejectCertificate();
}
