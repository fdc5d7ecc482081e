/*
 * Runs a demonstration conference from its creation to its end, with handlers that start one
 * another through the request executor. Create files the new conference and dispatches the join;
 * the join starts the media, joins on the media session and dispatches the offers; the leave
 * undoes the registration and the filing. Create, join and leave hold the same membership lock,
 * also when one runs inside another. Failures travel in error slots, and a step whose failure
 * needs follow-up work gets a slot of its own.
 */
#include "core/handlers/DemoConferenceHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ConferenceSessionConversion.h"
#include "core/handlers/HandlerErrors.h"
#include "core/handlers/JoinSteps.h"
#include "core/managers/ConferenceManager.h"
#include "platform/log/Log.h"

#include <stdexcept>

namespace {

constexpr std::string_view kTag = "DemoConference";

}  // namespace

// Create ----------------------------------------------------------------------

std::shared_ptr<ConferenceResult> CreateDemoConferenceHandler::handleRequest(
    const CreateDemoConferenceRequest& request, platform::Error* error) {
    // Declared outside the block because the answer is still needed after the one-shot session has
    // been destroyed.
    std::shared_ptr<const OMDemoConferenceCreatedResponse> created;
    {
        // The one-shot connection goes before the join opens the conference's own.
        std::unique_ptr<Session> session =
            openHandlerSession(sessionStore.get(), HandlerSession::Anonymous, error);
        if (!session) {
            return nullptr;
        }
        created = doCreate(*session, request, error);
    }
    if (!created) {
        // A cause already in the slot is kept; the general error fills it only when the request
        // gave neither an answer nor an error.
        if (error && !error->isSet()) {
            platform::setError(
                error, requestError(RequestError::NoResponse, "The demonstration was not created"));
        }
        return nullptr;
    }
    auto conference = DemoConference::conferenceFromCreatedDemoConferenceProtocol(
        *created, demoConferenceFactory());
    // Checked before the lock and the drop, so an answer without an id leaves an earlier
    // demonstration untouched. The join would throw on such a conference.
    if (!conference->confId()) {
        platform::setError(error, requestError(RequestError::UnexpectedResponse,
                                               "The demonstration came without an id"));
        return nullptr;
    }

    // Held until the method returns, over the drop, the filing and the join. The leave and join
    // handlers dispatched meanwhile take the same lock, so hold() has to admit them while it is
    // held here.
    auto held = membershipLock->hold();
    // Has to come before the new conference is filed: the search goes by the fixed identifier and
    // could otherwise find the new one and leave it.
    dropEarlierDemonstration();
    conferenceRepository->addObject(conference);
    auto join = std::make_shared<JoinDemoConferenceRequest>();
    join->serverHost = created->conferenceManagerHost();
    join->serverPort = created->conferenceManagerPort();
    join->conference = conference;
    // A failed join leaves its error in the slot, and the pipeline reports it.
    executor->dispatchBase(join, error);
    auto result = std::make_shared<ConferenceResult>();
    result->conference = conference;
    return result;
}

std::shared_ptr<const OMDemoConferenceCreatedResponse> CreateDemoConferenceHandler::doCreate(
    Session& session, const CreateDemoConferenceRequest& /*request*/, platform::Error* error) {
    return session.request(*RequestBuilder::createDemoConference(),
                           OMResponseRoot::demoConferenceCreatedResponse(), error);
}

void CreateDemoConferenceHandler::dropEarlierDemonstration() {
    // The cast gives null both when nothing is filed and when the entry is no DemoConference;
    // either way nothing is left.
    auto earlier = std::dynamic_pointer_cast<DemoConference>(
        conferenceRepository->conferenceWithId(DemoConference::demoConferenceIdentifier()));
    if (!earlier) {
        return;
    }
    auto leave = std::make_shared<LeaveDemoConferenceRequest>();
    leave->conference = earlier;
    // A slot of its own, so that a refused leave is logged and does not fail the creation of the
    // new demonstration.
    platform::Error leaveError;
    executor->dispatchOneWay(leave, &leaveError);
    if (leaveError.isSet()) {
        platform::log::warning(kTag,
                               "the earlier demonstration was not left: " + leaveError.description);
        // The leave handler returns early on a refusal, with the registration and the repository
        // entry still in place. Both are cleared here; after a successful leave that handler has
        // done it already.
        join_steps::abandon(*mediaSessionStore, *earlier);
        conferenceRepository->deleteObject(earlier);
    }
}

// Join ------------------------------------------------------------------------

std::shared_ptr<ConferenceResult> JoinDemoConferenceHandler::handleRequest(
    const JoinDemoConferenceRequest& request, platform::Error* error) {
    // A missing conference or id is the caller's mistake and is thrown, not put in the slot. The
    // check also covers the later steps, which dereference the id without asking again.
    if (!request.conference || !request.conference->confId()) {
        throw std::invalid_argument("JoinDemoConferenceRequest without a conference");
    }
    // The before-step's leave runs under the lock too, so that nothing starts
    // between the leave and the join.
    auto held = membershipLock->hold();
    join_steps::leaveActiveConference(*executor, error);
    if (error && error->isSet()) {
        return nullptr;
    }
    return join(request.conference, error);
}

std::shared_ptr<ConferenceResult> JoinDemoConferenceHandler::join(
    const std::shared_ptr<DemoConference>& conference, platform::Error* error) {
    // Read once, so that the master offer and the join request name the same user.
    const KTGUID userId = userSessionHolder->demoUserId();

    // 1-4. The media with the master connection's offer, the media session and the
    // join on it.
    std::optional<SdpMessage> offer =
        join_steps::startMediaWithMasterOffer(*conference, userId, kTag, error);
    if (!offer) {
        return nullptr;
    }
    // The helper supplies the session and the slot, and the lambda adds the request. It captures
    // locals by reference, which holds because the helper returns the answer of that very call.
    auto joined = join_steps::joinOnMediaSession<OMDemoConferenceJoinedResponse>(
        *mediaSessionStore, *conference,
        [&](Session& session, platform::Error* slot) {
            return doJoin(session, *conference, userId, *offer, slot);
        },
        joinDemoAnswerMissingError(), error);
    if (!joined) {
        return nullptr;
    }

    // 5-6. The fixed send quality and the server's answer, whatever its candidates.
    conference->changeSendQuality(kSendQuality);
    const auto& answer = joined->answer();
    conference->setServerAnswer(
        ConferenceManager::descriptionWithProtocolDescription(answer.session_description()),
        ConferenceManager::candidatesListFromProtocolCandidates(answer.session_candidates()));

    // 7-9. The participants, and the offers to them in one request.
    std::map<std::string, SdpMessage> offers = takeParticipants(*conference, *joined);
    // With nobody to offer to, no request is dispatched and the join still succeeds.
    if (!offers.empty()) {
        auto offersRequest = std::make_shared<CreateDemoConferenceOffersRequest>();
        offersRequest->conference = conference;
        offersRequest->offers = std::move(offers);
        // Kept apart from the caller's slot until the leave below has run.
        platform::Error offersError;
        executor->dispatchOneWay(offersRequest, &offersError);
        if (offersError.isSet()) {
            // The leave goes before the abandon because its handler tells the server only while
            // the media session is registered. The other way round, the server would not hear of
            // it.
            auto leave = std::make_shared<LeaveDemoConferenceRequest>();
            leave->conference = conference;
            platform::Error leaveError;
            executor->dispatchOneWay(leave, &leaveError);
            // A refused leave keeps its registration; the failed join ends it.
            join_steps::abandon(*mediaSessionStore, *conference);
            // The caller gets the error of the offers, the reason the join failed; the leave's own
            // error is dropped.
            platform::setError(error, std::move(offersError));
            return nullptr;
        }
    }

    auto result = std::make_shared<ConferenceResult>();
    result->conference = conference;
    return result;
}

std::shared_ptr<const OMDemoConferenceJoinedResponse> JoinDemoConferenceHandler::doJoin(
    Session& session, const DemoConference& conference, const KTGUID& userId,
    const SdpMessage& offer, platform::Error* error) {
    return session.request(
        *RequestBuilder::joinDemoConference(KTGUID::dataWithGUID(*conference.confId()),
                                            KTGUID::dataWithGUID(userId),
                                            conference_session::protocolDemoOfferFromOffer(offer)),
        OMResponseRoot::demoConferenceJoinedResponse(), error);
}

// Adds profiles and collects offers in one pass, keyed by the participant id as a string. Of three
// listed participants, one without an id and one for whom no offer could be made, two profiles are
// added and one offer is returned.
std::map<std::string, SdpMessage> JoinDemoConferenceHandler::takeParticipants(
    DemoConference& conference, const OMDemoConferenceJoinedResponse& joined) {
    std::map<std::string, SdpMessage> offers;
    for (const auto& participant : joined.participants()) {
        auto profile = ShortProfile::shortProfileFromProtocolShortProfile(participant.user(),
                                                                          shortProfileFactory());
        const OptionalGuid participantId = profile->userId();
        // Without an id there is no key for an offer, so the entry is passed over before its
        // profile is added.
        if (!participantId) {
            continue;
        }
        conference.addDemoUserProfile(profile);
        // Whatever its status: every participant of the demonstration is offered.
        if (auto participantOffer = conference.createOfferForParticipant(*participantId)) {
            offers.emplace(participantId->string(), std::move(*participantOffer));
        }
    }
    return offers;
}

// Offers ----------------------------------------------------------------------

void CreateDemoConferenceOffersHandler::handleRequest(
    const CreateDemoConferenceOffersRequest& request, platform::Error* error) {
    if (!request.conference) {
        throw std::invalid_argument("CreateDemoConferenceOffersRequest without a conference");
    }
    auto offers = conference_session::createProtocolOffersWithOffers<
        OMCreateDemoConferenceOffersRequest_Offer>(request.offers);
    // Returns before a session is opened, and leaves the error slot as it was.
    if (offers.empty()) {
        return;
    }
    std::unique_ptr<Session> session = openConferenceSession(*request.conference, error);
    if (!session) {
        return;
    }
    session->request(*RequestBuilder::createOffersForDemoConference(
                         KTGUID::dataWithGUID(*request.conference->confId()),
                         KTGUID::dataWithGUID(sessionHolder->demoUserId()), offers),
                     error);
}

// Leave -----------------------------------------------------------------------

void LeaveDemoConferenceHandler::handleRequest(const LeaveDemoConferenceRequest& request,
                                               platform::Error* error) {
    if (!request.conference) {
        throw std::invalid_argument("LeaveDemoConferenceRequest without a conference");
    }
    auto held = membershipLock->hold();
    DemoConference& conference = *request.conference;
    // May be empty. The server request and the end of the registration are then skipped, while the
    // sound still stops and the repository is still checked.
    const OptionalGuid conferenceId = conference.confId();

    // Only a registered media session can be opened; one whose connection has gone
    // gives none. Either way there is nobody to tell, and the leave goes on as if
    // acknowledged.
    std::unique_ptr<Session> session;
    if (conferenceId && mediaSessionStore->isMediaSessionRegistered(*conferenceId)) {
        session = mediaSessionStore->openMediaSession(*conferenceId);
    }
    // Comes after the session is opened and before the request, so the sound stops even if the
    // server then refuses the leave.
    conference.stopMediaSession();
    if (session) {
        // A local slot shows whether this very request failed, even when the caller passed no slot
        // or one already filled.
        platform::Error slot;
        session->request(*RequestBuilder::leaveDemoConferenceWithId(
                             KTGUID::dataWithGUID(*conferenceId),
                             KTGUID::dataWithGUID(sessionHolder->demoUserId())),
                         &slot);
        // Released before the registration ends below, so that no opened session outlives it here.
        session.reset();
        // On a refusal the registration and the repository entry stay. The create and join
        // handlers, which dispatch this leave, clear up after it themselves.
        if (slot.isSet()) {
            platform::setError(error, std::move(slot));
            return;
        }
    }
    if (conferenceId) {
        mediaSessionStore->endMediaSession(*conferenceId);
    }
    // The key is the same for every demonstration: a later one keeps its place.
    if (conferenceRepository->conferenceWithId(DemoConference::demoConferenceIdentifier()) ==
        request.conference) {
        conferenceRepository->deleteObject(request.conference);
    }
}
