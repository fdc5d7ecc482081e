#pragma once

#include "Media/sdp/SdpCandidate.h"
#include "Media/sdp/SdpDescription.h"

#include <vector>

// An offer or answer with the ICE candidates that go with it (possibly none): what
// travels between a peer and the servers. Owns its candidates outright, so a
// message never shares a list that is still being filled.
struct SdpMessage {
    SdpDescription description;
    std::vector<SdpCandidate> candidates;

    bool operator==(const SdpMessage&) const = default;
};
