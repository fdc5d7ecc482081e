#pragma once

#include <optional>
#include <string>

namespace platform::webrtc {

// An offer or answer: the type as the engine names it ("offer", "answer",
// "pranswer", "rollback") and the SDP text.
struct SessionDescription {
    std::string type;
    std::string sdp;
};

// The description of `type` and `sdp` when the engine can parse them; otherwise
// nothing, with the reason in `error` when given.
std::optional<SessionDescription> CreateSessionDescription(const std::string& type,
                                                           const std::string& sdp,
                                                           std::string* error = nullptr);

}  // namespace platform::webrtc
