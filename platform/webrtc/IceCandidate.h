#pragma once

#include <optional>
#include <string>

namespace platform::webrtc {

// One ICE candidate: the media id and index of its m-line and the candidate line.
struct IceCandidate {
    std::string sdp_mid;
    int sdp_mline_index = 0;
    std::string sdp;
};

// The candidate when the engine can parse the line; otherwise nothing.
std::optional<IceCandidate> CreateIceCandidate(const std::string& sdpMid, int sdpMLineIndex,
                                               const std::string& sdp,
                                               std::string* error = nullptr);

}  // namespace platform::webrtc
