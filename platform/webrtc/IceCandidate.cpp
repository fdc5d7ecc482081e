/*
 * Uses the engine's parser only as a check: the parsed object is dropped and the caller's own
 * strings are returned unchanged. The error text is written only on failure, and only when a place
 * for it was given.
 */
#include "platform/webrtc/IceCandidate.h"

#include "api/jsep.h"

#include <memory>

namespace platform::webrtc {

std::optional<IceCandidate> CreateIceCandidate(const std::string& sdpMid, int sdpMLineIndex,
                                               const std::string& sdp, std::string* error) {
    ::webrtc::SdpParseError parseError;
    std::unique_ptr<::webrtc::IceCandidateInterface> parsed(
        ::webrtc::CreateIceCandidate(sdpMid, sdpMLineIndex, sdp, &parseError));
    if (!parsed) {
        if (error != nullptr) {
            *error = parseError.description;
        }
        return std::nullopt;
    }
    return IceCandidate{sdpMid, sdpMLineIndex, sdp};
}

}  // namespace platform::webrtc
