#include "core/handlers/PeerOfferHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ConferenceSessionConversion.h"
#include "core/model/Conference.h"

#include <stdexcept>
#include <vector>

template class PeerSignallingHandler<CreateConferenceOffersRequest>;
template class PeerSignallingHandler<CreateConferenceAnswerRequest>;

void CreateConferenceOffersHandler::handleRequest(const CreateConferenceOffersRequest& request,
                                                  platform::Error* error) {
    if (!request.conference) {
        throw std::invalid_argument("CreateConferenceOffersRequest without a conference");
    }
    if (request.offers.empty()) {
        return;
    }
    if (auto session = openConferenceSession(*request.conference, error)) {
        doCreateOffers(*session, request, error);
    }
}

void CreateConferenceOffersHandler::doCreateOffers(Session& session,
                                                   const CreateConferenceOffersRequest& request,
                                                   platform::Error* error) {
    std::vector<std::shared_ptr<const OMCreateConferenceOffersRequest_Offer>> offers;
    for (const auto& [userIdText, offer] : request.offers) {
        std::optional<KTGUID> peer = KTGUID::guidRef(userIdText);
        if (!peer) {
            continue;
        }
        offers.push_back(
            OMCreateConferenceOffersRequest_Offer::builder()
                .setToPeerId(KTGUID::dataWithGUID(*peer))
                .setSessionDescription(
                    conference_session::protocolDescriptionFromDescription(offer.description))
                .addAllSessionCandidates(
                    conference_session::createProtocolCandidatesWithCandidates(offer.candidates))
                .build());
    }
    const Conference& conference = *request.conference;
    const std::optional<KTGUID> userId = sessionHolder->userId();
    session.request(*RequestBuilder::createOffersForConference(
                        KTGUID::dataWithGUID(*conference.confId()), conference.securityToken(),
                        userId ? KTGUID::dataWithGUID(*userId) : std::string(), offers),
                    error);
}

void CreateConferenceAnswerHandler::handleRequest(const CreateConferenceAnswerRequest& request,
                                                  platform::Error* error) {
    if (!request.conference || !request.toUserId) {
        throw std::invalid_argument("CreateConferenceAnswerRequest without a conference or peer");
    }
    if (auto session = openConferenceSession(*request.conference, error)) {
        doCreateAnswer(*session, request, error);
    }
}

void CreateConferenceAnswerHandler::doCreateAnswer(Session& session,
                                                   const CreateConferenceAnswerRequest& request,
                                                   platform::Error* error) {
    const Conference& conference = *request.conference;
    const std::optional<KTGUID> userId = sessionHolder->userId();
    session.request(
        *RequestBuilder::createAnswerForConference(
            KTGUID::dataWithGUID(*conference.confId()), conference.securityToken(),
            userId ? KTGUID::dataWithGUID(*userId) : std::string(),
            KTGUID::dataWithGUID(*request.toUserId),
            conference_session::protocolDescriptionFromDescription(request.answer.description),
            conference_session::createProtocolCandidatesWithCandidates(request.answer.candidates)),
        error);
}
