/*
 * Copies session descriptions and candidates field by field into immutable protocol messages. The
 * two join offers share one template, which builds on the description and candidate conversions
 * here. Nothing is checked or left out, so an empty candidate list gives an offer without
 * candidates.
 */
#include "core/handlers/ConferenceSessionConversion.h"

namespace conference_session {

std::shared_ptr<const OMConferenceSessionDescription> protocolDescriptionFromDescription(
    const SdpDescription& description) {
    return OMConferenceSessionDescription::builder()
        .setType(description.type())
        .setSdp(description.sdp())
        .build();
}

// The result has one entry per candidate, at the same position.
Candidates createProtocolCandidatesWithCandidates(const std::vector<SdpCandidate>& candidates) {
    Candidates converted;
    converted.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        converted.push_back(protocolCandidateWithCandidate(candidate));
    }
    return converted;
}

// The index is narrowed to the signed 32-bit type of the protocol field, so it has to fit that
// range.
std::shared_ptr<const OMConferenceSessionCandidate> protocolCandidateWithCandidate(
    const SdpCandidate& candidate) {
    return OMConferenceSessionCandidate::builder()
        .setSdp(candidate.sdp())
        .setSdpMid(candidate.sdpMid())
        .setSdpMlineIndex(static_cast<std::int32_t>(candidate.sdpMLineIndex()))
        .build();
}

namespace {

// Both joins' offers carry the same two fields.
template <typename Offer>
std::shared_ptr<const Offer> masterOfferFromOffer(const SdpMessage& offer) {
    // Works for any offer type whose builder has these two setters; the caller names the type, as
    // it can't be deduced from the argument.
    return Offer::builder()
        .setSessionDescription(protocolDescriptionFromDescription(offer.description))
        .addAllSessionCandidates(createProtocolCandidatesWithCandidates(offer.candidates))
        .build();
}

}  // namespace

std::shared_ptr<const OMJoinConferenceRequest_Offer> protocolOfferFromOffer(
    const SdpMessage& offer) {
    return masterOfferFromOffer<OMJoinConferenceRequest_Offer>(offer);
}

std::shared_ptr<const OMJoinDemoConferenceRequest_Offer> protocolDemoOfferFromOffer(
    const SdpMessage& offer) {
    return masterOfferFromOffer<OMJoinDemoConferenceRequest_Offer>(offer);
}

}  // namespace conference_session
