#pragma once

#include "ViewController/Login/LoginPagesSettings.h"
#include "tests/core/session/support/TestCertificateAuthority.h"
#include "tests/core/session/support/TestHttpsServer.h"

#include <QSslCertificate>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

namespace ombrel::testing {

// The stand-in of Facebook's and Google's hosts: a local HTTPS server whose
// certificate, made for the run, no system authority signed, and the log-in page
// settings that point every host at it and pin that certificate.
class LocalPages {
  public:
    static constexpr const char* kSuccessPath = "/connect/login_success.html";

    explicit LocalPages(const std::filesystem::path& folder);

    TestHttpsServer& server() { return *server_; }
    // "https://127.0.0.1:<port>" followed by `path`.
    std::string address(const std::string& path = "") const { return server_->address(path); }
    const QSslCertificate& certificate() const { return certificate_; }
    // The hexadecimal SHA-256 of the certificate's DER bytes.
    std::string fingerprint() const;
    LoginPagesSettings settings() const;

    // A route that answers a small page of ours with `title`.
    void servePage(const std::string& path, const std::string& title);
    // A route that redirects to `location`.
    void redirect(const std::string& path, const std::string& location);

  private:
    std::unique_ptr<TestCertificateAuthority> authority_;
    TestCertificate issued_;
    QSslCertificate certificate_;
    std::unique_ptr<TestHttpsServer> server_;
};

}  // namespace ombrel::testing
