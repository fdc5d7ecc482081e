/*
 * Joins host and port as given into a STUN URI string.
 */
#include "platform/webrtc/StunServer.h"

namespace platform::webrtc {

std::string StunUri(const std::string& host, int port) {
    return "stun:" + host + ":" + std::to_string(port);
}

}  // namespace platform::webrtc
