#pragma once

#include <string>

namespace platform::webrtc {

// The public STUN server that peer connections use unless a setting names another
// (or none: an empty host).
inline constexpr const char* kDefaultStunHost = "stun.l.google.com";
inline constexpr int kDefaultStunPort = 19302;

// "stun:" host ":" port.
std::string StunUri(const std::string& host, int port);

}  // namespace platform::webrtc
