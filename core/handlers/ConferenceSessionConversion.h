#pragma once

#include "Media/sdp/SdpCandidate.h"
#include "Media/sdp/SdpDescription.h"
#include "Media/sdp/SdpMessage.h"
#include "envelope/ClientCommon.om.h"
#include "requests/Request.om.h"
#include "toolkit/KTGUID.h"

#include <map>
#include <memory>
#include <string>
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
// The same for the join of the demonstration conference.
std::shared_ptr<const OMJoinDemoConferenceRequest_Offer> protocolDemoOfferFromOffer(
    const SdpMessage& offer);

// The offers to other participants, one per entry of `offers` (keyed by the text of
// the participant's id) in `Offer`, the offer type of the conference's or of the
// demonstration's request. An entry whose key is no id is left out: there is no
// peer to send it to.
template <typename Offer>
std::vector<std::shared_ptr<const Offer>> createProtocolOffersWithOffers(
    const std::map<std::string, SdpMessage>& offers) {
    std::vector<std::shared_ptr<const Offer>> converted;
    for (const auto& [userIdText, offer] : offers) {
        std::optional<KTGUID> peer = KTGUID::guidRef(userIdText);
        if (!peer) {
            continue;
        }
        converted.push_back(
            Offer::builder()
                .setToPeerId(KTGUID::dataWithGUID(*peer))
                .setSessionDescription(protocolDescriptionFromDescription(offer.description))
                .addAllSessionCandidates(createProtocolCandidatesWithCandidates(offer.candidates))
                .build());
    }
    return converted;
}

}  // namespace conference_session
