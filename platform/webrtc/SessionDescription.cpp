/*
 * Tests a type and SDP text by having the engine parse them, then returns both strings unchanged.
 */
#include "platform/webrtc/SessionDescription.h"

#include "api/jsep.h"

namespace platform::webrtc {

std::optional<SessionDescription> CreateSessionDescription(const std::string& type,
                                                           const std::string& sdp,
                                                           std::string* error) {
    auto sdpType = ::webrtc::SdpTypeFromString(type);
    if (!sdpType) {
        if (error != nullptr) {
            *error = "Unknown description type: " + type;
        }
        return std::nullopt;
    }
    ::webrtc::SdpParseError parseError;
    // The parsed object is dropped at once; only whether it exists matters here.
    if (!::webrtc::CreateSessionDescription(*sdpType, sdp, &parseError)) {
        // The message is the parser's reason, then the SDP line it stopped at in brackets.
        if (error != nullptr) {
            *error = parseError.description + " (" + parseError.line + ")";
        }
        return std::nullopt;
    }
    return SessionDescription{type, sdp};
}

}  // namespace platform::webrtc
