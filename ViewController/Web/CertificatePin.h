#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>

#include <string>

// The one exception to the certificate checks of the embedded log-in pages and of the
// Graph requests: a server certificate named by the SHA-256 of its DER bytes, which is
// accepted although no authority of the system signed it (the tests' own page server).
// Without a pin every certificate error refuses the page or the request.
class CertificatePin {
  public:
    // `sha256` in hexadecimal, letter case and colons free; empty: no pin.
    explicit CertificatePin(const std::string& sha256);

    // Whether a chain that failed verification may still be used: its leaf, the
    // server's own certificate, is the pinned one.
    bool accepts(const QList<QSslCertificate>& chain) const;

  private:
    QByteArray fingerprint_;  // lower-case hexadecimal
};
