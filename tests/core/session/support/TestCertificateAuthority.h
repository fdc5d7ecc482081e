#pragma once

#include <filesystem>
#include <memory>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace ombrel::testing {

// A certificate and its private key, as OpenSSL objects.
struct TestCertificate {
    std::shared_ptr<X509> certificate;
    std::shared_ptr<EVP_PKEY> key;
};

// A certificate authority made at run time, so no key or certificate is kept in the
// tree and none ever expires under the tests. It writes its own certificate as a
// PEM file for the client's authority setting and issues server certificates.
class TestCertificateAuthority {
  public:
    // `name` is the authority's common name.
    TestCertificateAuthority(const std::string& name, const std::filesystem::path& folder);

    // The PEM file of the authority's certificate.
    const std::filesystem::path& certificateFile() const { return certificateFile_; }

    // A server certificate for `subjectAlternativeNames` ("IP:127.0.0.1",
    // "DNS:localhost"), signed by this authority.
    TestCertificate issueServerCertificate(const std::string& subjectAlternativeNames) const;

  private:
    TestCertificate authority_;
    std::filesystem::path certificateFile_;
};

}  // namespace ombrel::testing
