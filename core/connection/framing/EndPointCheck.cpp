/*
 * Range check on a host and port before a connect. The port comes in 64 bits wide, so 65536 is
 * refused here, where a 16-bit value would already have wrapped to 0.
 */
#include "core/connection/framing/EndPointCheck.h"

#include "core/connection/ConnectionErrors.h"

#include <string>

namespace EndPointCheck {

bool isUsable(std::string_view host, std::int64_t port, platform::Error* error) {
    if (!host.empty() && port >= 1 && port <= 65535) {
        return true;
    }
    platform::setError(error,
                       platform::Error(ConnectionErrorDomain, ConnectionError::InvalidEndPoint,
                                       "Unusable end point \"" + std::string(host) + "\" port " +
                                           std::to_string(port)));
    return false;
}

}  // namespace EndPointCheck
