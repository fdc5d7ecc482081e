/*
 * Both directions return the number unchanged after one shared range check, so 0 stands both for
 * itself and for whatever doesn't map.
 */
#include "core/services/AuthenticationTypeConverter.h"

namespace {

bool isProtocolNetwork(std::int32_t value) {
    return value >= 0 && value <= 7;
}

}  // namespace

std::int32_t AuthenticationTypeConverter::authenticationTypeFromProtocolNetwork(
    std::int32_t network) {
    return isProtocolNetwork(network) ? network : 0;
}

std::int32_t AuthenticationTypeConverter::protocolNetworkForAuthenticationType(std::int32_t type) {
    return isProtocolNetwork(type) ? type : 0;
}
