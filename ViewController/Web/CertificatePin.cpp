/*
 * Reduces the pin to bare lower-case hexadecimal once, the form toHex gives, so that a plain
 * comparison with the leaf's digest is enough.
 */
#include "ViewController/Web/CertificatePin.h"

#include <QCryptographicHash>

CertificatePin::CertificatePin(const std::string& sha256)
    : fingerprint_(QByteArray::fromStdString(sha256).replace(':', "").toLower()) {}

bool CertificatePin::accepts(const QList<QSslCertificate>& chain) const {
    if (fingerprint_.isEmpty() || chain.isEmpty() || chain.first().isNull()) {
        return false;
    }
    return chain.first().digest(QCryptographicHash::Sha256).toHex() == fingerprint_;
}
