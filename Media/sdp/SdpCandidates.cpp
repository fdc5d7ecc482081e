/*
 * Stores candidates in a map by peer id, where adding or looking up creates a missing list.
 */
#include "Media/sdp/SdpCandidates.h"

void SdpCandidates::addCandidate(SdpCandidate candidate, const std::string& peerId) {
    candidates_[peerId].push_back(std::move(candidate));
}

std::vector<SdpCandidate>& SdpCandidates::candidatesForPeer(const std::string& peerId) {
    return candidates_[peerId];
}

void SdpCandidates::removeCandidatesForPeer(const std::string& peerId) {
    // An unknown id is ignored; references from candidatesForPeer to an erased list dangle.
    candidates_.erase(peerId);
}
