#pragma once

#include "platform/error/Error.h"

#include <string>

// Whoever waits for an external network's log-in page to be opened: the connection
// controller during a social log-in, the importers during a contact import.
class ExternalLoginDelegate {
  public:
    virtual ~ExternalLoginDelegate() = default;
    // The query string to open the network's log-in page with, percent-encoded.
    virtual void externalLoginDidSuccedWithParams(const std::string& /*params*/) {}
    // The external log-in ended before the server answered; none: the user left it.
    virtual void externalLoginDidFailedWithError(const platform::Error* error) = 0;
};
