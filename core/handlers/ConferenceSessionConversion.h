#pragma once

#include "Media/sdp/SdpCandidate.h"
#include "Media/sdp/SdpDescription.h"
#include "Media/sdp/SdpMessage.h"
#include "envelope/ClientCommon.om.h"
#include "requests/Request.om.h"

#include <memory>
#include <vector>

// The media engine's session descriptions and candidates in their protocol form, as
// the join and the offer and answer handlers send them: the type and the SDP text
// (the SSRC travels inside the text), and each candidate in order.
namespace conference_session {

using Candidates = std::vector<std::shared_ptr<const OMConferenceSessionCandidate>>;

std::shared_ptr<const OMConferenceSessionDescription> protocolDescriptionFromDescription(
    const SdpDescription& description);
Candidates createProtocolCandidatesWithCandidates(const std::vector<SdpCandidate>& candidates);
std::shared_ptr<const OMConferenceSessionCandidate> protocolCandidateWithCandidate(
    const SdpCandidate& candidate);
// The offer of the join: the description and its candidates.
std::shared_ptr<const OMJoinConferenceRequest_Offer> protocolOfferFromOffer(
    const SdpMessage& offer);

}  // namespace conference_session
