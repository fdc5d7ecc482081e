#include "tests/ViewController/login/LocalPages.h"

#include <QCryptographicHash>
#include <openssl/x509.h>

namespace ombrel::testing {

LocalPages::LocalPages(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    authority_ = std::make_unique<TestCertificateAuthority>("pages-ca", folder);
    issued_ = authority_->issueServerCertificate("IP:127.0.0.1,DNS:localhost");
    unsigned char* der = nullptr;
    const int length = i2d_X509(issued_.certificate.get(), &der);
    certificate_ = QSslCertificate(
        QByteArray(reinterpret_cast<const char*>(der), length > 0 ? length : 0), QSsl::Der);
    OPENSSL_free(der);
    server_ = std::make_unique<TestHttpsServer>(issued_);
}

std::string LocalPages::fingerprint() const {
    return certificate_.digest(QCryptographicHash::Sha256).toHex().toStdString();
}

LoginPagesSettings LocalPages::settings() const {
    LoginPagesSettings settings;
    settings.facebookAppId = "123456789012345";
    settings.facebookWebHost = address();
    settings.facebookGraphHost = address();
    settings.facebookSuccessPage = address(kSuccessPath);
    settings.googleAccountsHost = address();
    settings.pinnedCertificateSha256 = fingerprint();
    return settings;
}

void LocalPages::servePage(const std::string& path, const std::string& title) {
    TestHttpsServer::Route route;
    route.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                 "</title></head><body style=\"font-family: sans-serif; margin: 40px\"><h2>" +
                 title + "</h2><p>A local page of the tests.</p></body></html>";
    route.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"}};
    server_->setRoute(path, std::move(route));
}

void LocalPages::redirect(const std::string& path, const std::string& location) {
    TestHttpsServer::Route route;
    route.status = 302;
    route.headers = {{"Location", location}, {"Cache-Control", "no-store"}};
    server_->setRoute(path, std::move(route));
}

}  // namespace ombrel::testing
