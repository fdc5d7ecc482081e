#pragma once

#include "Media/sdp/SdpCandidate.h"

#include <map>
#include <string>
#include <vector>

// The local ICE candidates gathered so far, per peer id, in the order they came.
// Locks nothing: its owner serialises every access.
class SdpCandidates {
  public:
    void addCandidate(SdpCandidate candidate, const std::string& peerId);
    // The peer's live list; a peer without one gets an empty list, kept from then on.
    std::vector<SdpCandidate>& candidatesForPeer(const std::string& peerId);
    // Forgets the peer's list, for a new connection or a removed peer.
    void removeCandidatesForPeer(const std::string& peerId);

    const std::map<std::string, std::vector<SdpCandidate>>& candidates() const {
        return candidates_;
    }

  private:
    std::map<std::string, std::vector<SdpCandidate>> candidates_;
};
