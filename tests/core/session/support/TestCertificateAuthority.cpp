/*
 * Builds a throwaway certificate authority and the server certificates it signs. Both kinds follow
 * the same path: a new key, a bare certificate from newCertificate, the issuer name, the
 * extensions, and the signature last because it covers everything before it. The authority signs
 * itself and writes its certificate to a PEM file, while its private key stays in memory.
 */
#include "tests/core/session/support/TestCertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace ombrel::testing {

namespace {

std::shared_ptr<EVP_PKEY> newKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr) {
        throw std::runtime_error("no test key");
    }
    // The shared pointer takes over the key and frees it with OpenSSL's own function, as a plain
    // delete would be wrong here.
    return {key, &EVP_PKEY_free};
}

// Both certificates go into the context because some values are computed from them: "hash" reads
// the subject's public key and "keyid:always" reads the issuer's key identifier. The key must
// therefore be set before the extensions are added.
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr) {
        throw std::runtime_error("bad test certificate extension " + value);
    }
    // Adds a copy at the end of the list (-1), so the extension made here still has to be freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

std::shared_ptr<X509> newCertificate(const std::string& commonName, EVP_PKEY* key, long serial) {
    std::shared_ptr<X509> certificate(X509_new(), &X509_free);
    // Versions count from zero, so 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Valid from an hour ago until a day from now, in seconds, so a small clock difference does
    // not make it not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    // This points into the certificate, so the entry added below changes the certificate directly
    // and the name must not be freed.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                               0);
    return certificate;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(const std::string& name,
                                                   const std::filesystem::path& folder)
    : certificateFile_(folder / (name + ".pem")) {
    authority_.key = newKey();
    authority_.certificate = newCertificate(name, authority_.key.get(), 1);
    X509* certificate = authority_.certificate.get();
    // The issuer is its own subject, which makes this a self-signed root.
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    addExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issued certificates refer to this identifier, so the root needs it before
    // issueServerCertificate can add the authority key identifier.
    addExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    X509_sign(certificate, authority_.key.get(), EVP_sha256());

    FILE* file = std::fopen(certificateFile_.c_str(), "w");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + certificateFile_.string());
    }
    PEM_write_X509(file, certificate);
    std::fclose(file);
}

TestCertificate TestCertificateAuthority::issueServerCertificate(
    const std::string& subjectAlternativeNames) const {
    // Shared by all authorities in the process, so serials do not repeat between them. The first
    // one issued is 101.
    static long serial = 100;
    TestCertificate issued;
    issued.key = newKey();
    issued.certificate = newCertificate("test server", issued.key.get(), ++serial);
    X509* certificate = issued.certificate.get();
    X509_set_issuer_name(certificate, X509_get_subject_name(authority_.certificate.get()));
    addExtension(certificate, authority_.certificate.get(), NID_basic_constraints, "CA:FALSE");
    // Clients match the host they asked for against these names. The common name "test server" is
    // not an address and would not match.
    addExtension(certificate, authority_.certificate.get(), NID_subject_alt_name,
                 subjectAlternativeNames);
    addExtension(certificate, authority_.certificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(certificate, authority_.certificate.get(), NID_authority_key_identifier,
                 "keyid:always");
    // Signed with the authority's key, not with the new certificate's own.
    X509_sign(certificate, authority_.key.get(), EVP_sha256());
    return issued;
}

}  // namespace ombrel::testing
