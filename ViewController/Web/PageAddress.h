#pragma once

#include <QString>
#include <QUrl>

#include <string>

namespace ombrel::ui {

// The address of a page at `path` on a configured host ("https://www.example.com",
// a port may follow): the host and the path are ours, and `encodedQuery` (name=value
// pairs joined by "&", percent-encoded) can only add parameters, whatever it holds.
QUrl pageAddress(const std::string& host, const QString& path, const QString& encodedQuery);

// "name=value", each percent-encoded (all but the unreserved characters).
QString queryPair(const QString& name, const QString& value);

// An address as the log shows it: without user, query and fragment, which may carry
// a token or the server's parameters.
QString loggedAddress(const QUrl& address);

}  // namespace ombrel::ui
