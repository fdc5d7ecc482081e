#pragma once

#include <cstdint>

// Between the controller's authentication types (0 own account, 2 Facebook,
// 3 Google, 8 stored session token) and the protocol's external networks (0..7):
// the numbers 0..7 are the same on both sides.
class AuthenticationTypeConverter {
  public:
    // Any value outside 0..7 gives 0.
    static std::int32_t authenticationTypeFromProtocolNetwork(std::int32_t network);
    // 0..7 unchanged; 8 (the session token) and anything else give 0.
    static std::int32_t protocolNetworkForAuthenticationType(std::int32_t type);
};
