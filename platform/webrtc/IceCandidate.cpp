#include "platform/webrtc/IceCandidate.h"

#include "api/jsep.h"

namespace platform::webrtc {

std::optional<IceCandidate> CreateIceCandidate(const std::string& sdpMid, int sdpMLineIndex,
                                               const std::string& sdp, std::string* error) {
    ::webrtc::SdpParseError parseError;
    if (!::webrtc::CreateIceCandidate(sdpMid, sdpMLineIndex, sdp, &parseError)) {
        if (error != nullptr) {
            *error = parseError.description;
        }
        return std::nullopt;
    }
    return IceCandidate{sdpMid, sdpMLineIndex, sdp};
}

}  // namespace platform::webrtc
