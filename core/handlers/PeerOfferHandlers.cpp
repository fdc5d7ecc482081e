/*
 * Sends conference offers and answers to the server over the conference's own media session. Each
 * handleRequest() override checks its input, opens that session through the base class, and hands
 * it to a helper that builds one protocol request. Malformed requests throw, while a missing media
 * session is reported through the error argument.
 */
#include "core/handlers/PeerOfferHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ConferenceSessionConversion.h"
#include "core/model/Conference.h"

#include <stdexcept>

// Explicit instantiation generates the base's own members here for each request type, so a mistake
// in the template shows up when this source is compiled.
template class PeerSignallingHandler<CreateConferenceOffersRequest>;
template class PeerSignallingHandler<CreateConferenceAnswerRequest>;
template class PeerSignallingHandler<CreateDemoConferenceOffersRequest>;

void CreateConferenceOffersHandler::handleRequest(const CreateConferenceOffersRequest& request,
                                                  platform::Error* error) {
    if (!request.conference) {
        throw std::invalid_argument("CreateConferenceOffersRequest without a conference");
    }
    // An empty list returns before a session is looked up, so it succeeds even when the conference
    // has no connection.
    if (request.offers.empty()) {
        return;
    }
    // A null session needs no handling here, since openConferenceSession() has already set the
    // error.
    if (auto session = openConferenceSession(*request.conference, error)) {
        doCreateOffers(*session, request, error);
    }
}

void CreateConferenceOffersHandler::doCreateOffers(Session& session,
                                                   const CreateConferenceOffersRequest& request,
                                                   platform::Error* error) {
    // Dereferencing confId() below relies on openConferenceSession(), which yields a session only
    // for a conference that has an id.
    const Conference& conference = *request.conference;
    // With no user id in the holder, the sender field goes out as an empty string.
    const std::optional<KTGUID> userId = sessionHolder->userId();
    session.request(*RequestBuilder::createOffersForConference(
                        KTGUID::dataWithGUID(*conference.confId()), conference.securityToken(),
                        userId ? KTGUID::dataWithGUID(*userId) : std::string(),
                        conference_session::createProtocolOffersWithOffers<
                            OMCreateConferenceOffersRequest_Offer>(request.offers)),
                    error);
}

void CreateConferenceAnswerHandler::handleRequest(const CreateConferenceAnswerRequest& request,
                                                  platform::Error* error) {
    // Both are checked up front because both are dereferenced later, toUserId only when the
    // request is built.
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
