#pragma once

#include "platform/webrtc/StunServer.h"

#include <cstdint>
#include <string>

// The STUN server every conference's media starts with. Tests set an empty host:
// they contact no STUN server.
struct AudioServiceSettings {
    std::string stunHost = platform::webrtc::kDefaultStunHost;
    std::int64_t stunPort = platform::webrtc::kDefaultStunPort;
};
