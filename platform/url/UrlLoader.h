#pragma once

#include "platform/error/Error.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace platform::url {

// One HTTPS GET. Caches are refused on both ends (no-cache request headers, and
// nothing is kept here), the server's certificate and host name are always
// checked, and only HTTPS is spoken, redirects included.
struct UrlRequest {
    std::string address;
    // A PEM file of the authorities to trust; empty: the system's.
    std::string certificateAuthorityFile;
    std::chrono::milliseconds timeout{60000};
    // A body above this many bytes fails the transfer.
    std::size_t maximumBytes = 1024 * 1024;
};

struct UrlResponse {
    long status = 0;
    std::string body;
};

// Runs the request on the calling thread and blocks until it ends. The body, or
// none with `error` filled (a status of 400 or more is a failure).
std::optional<UrlResponse> load(const UrlRequest& request, Error* error);

// The address with every byte outside the printable ASCII range, and the
// characters a URL may not hold unescaped, percent-escaped as UTF-8; reserved
// characters and existing escapes stay as they are.
std::string percentEscaped(const std::string& address);

}  // namespace platform::url
