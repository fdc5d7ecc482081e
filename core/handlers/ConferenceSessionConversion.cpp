#include "core/handlers/ConferenceSessionConversion.h"

namespace conference_session {

std::shared_ptr<const OMConferenceSessionDescription> protocolDescriptionFromDescription(
    const SdpDescription& description) {
    return OMConferenceSessionDescription::builder()
        .setType(description.type())
        .setSdp(description.sdp())
        .build();
}

Candidates createProtocolCandidatesWithCandidates(const std::vector<SdpCandidate>& candidates) {
    Candidates converted;
    converted.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        converted.push_back(protocolCandidateWithCandidate(candidate));
    }
    return converted;
}

std::shared_ptr<const OMConferenceSessionCandidate> protocolCandidateWithCandidate(
    const SdpCandidate& candidate) {
    return OMConferenceSessionCandidate::builder()
        .setSdp(candidate.sdp())
        .setSdpMid(candidate.sdpMid())
        .setSdpMlineIndex(static_cast<std::int32_t>(candidate.sdpMLineIndex()))
        .build();
}

std::shared_ptr<const OMJoinConferenceRequest_Offer> protocolOfferFromOffer(
    const SdpMessage& offer) {
    return OMJoinConferenceRequest_Offer::builder()
        .setSessionDescription(protocolDescriptionFromDescription(offer.description))
        .addAllSessionCandidates(createProtocolCandidatesWithCandidates(offer.candidates))
        .build();
}

}  // namespace conference_session
