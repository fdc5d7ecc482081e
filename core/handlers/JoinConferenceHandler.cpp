/*
 * Takes the logged-in user out of the conference that sounds now and into the requested one.
 * `handleRequest` holds the membership lock, leaves the active conference and hands over to
 * `join`, which builds the offer, sends it through `doJoin` and applies the answer. The way to
 * undo changes once the join is answered: until then the join steps stop the media and end the
 * registration themselves, afterwards a failure has to go through `leave`. A failed step gives
 * null with its reason in `error`, while a request without a conference throws.
 */
#include "core/handlers/JoinConferenceHandler.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/events/ConferenceJoinedMonitorEvent.h"
#include "core/connection/pushes/PushBuilder.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ConferenceSessionConversion.h"
#include "core/handlers/HandlerErrors.h"
#include "core/handlers/JoinSteps.h"
#include "core/handlers/ModelChange.h"
#include "core/managers/ConferenceManager.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceUser.h"
#include "core/model/ShortProfile.h"
#include "platform/log/Log.h"

#include <map>
#include <string>

namespace {

constexpr std::string_view kTag = "JoinConference";

}  // namespace

std::shared_ptr<ConferenceResult> JoinConferenceHandler::handleRequest(
    const JoinConferenceRequest& request, platform::Error* error) {
    if (!request.conference) {
        throw std::invalid_argument("JoinConferenceRequest without a conference");
    }
    // The before-step's leave runs under the lock too, so that nothing starts
    // between the leave and the join.
    auto held = membershipLock->hold();
    // An error from this leave ends the request before the new conference's media start, so
    // nothing needs undoing. Finding no active conference is not an error.
    join_steps::leaveActiveConference(*executor, error);
    if (error && error->isSet()) {
        return nullptr;
    }
    return join(request.conference, error);
}

std::shared_ptr<ConferenceResult> JoinConferenceHandler::join(
    const std::shared_ptr<Conference>& conference, platform::Error* error) {
    // One copy serves the offer, the join request and the participant filter, so they all speak of
    // the same user.
    const std::optional<KTGUID> userId = userSessionHolder->userId();
    if (!userId) {
        platform::setError(
            error, requestError(RequestError::InternalFailure, "A join needs a logged-in user"));
        return nullptr;
    }

    // 1-4. The media with the master connection's offer, the media session and the
    // join on it.
    std::optional<SdpMessage> offer =
        join_steps::startMediaWithMasterOffer(*conference, *userId, kTag, error);
    if (!offer) {
        return nullptr;
    }
    // Capturing by reference works because the lambda runs before this call returns. A null result
    // has already been cleaned up and reported; after any other the user has joined, so the
    // failures below must leave the conference.
    auto joined = join_steps::joinOnMediaSession<OMConferenceJoinedResponse>(
        *mediaSessionStore, *conference,
        [&](Session& session, platform::Error* slot) {
            return doJoin(session, *conference, *offer, *userId, slot);
        },
        joinAnswerMissingError(), error);
    if (!joined) {
        return nullptr;
    }

    // 5-7. The send quality and the server's answer.
    conference->changeSendQuality(joined->quality_indicator());
    const auto& answer = joined->answer();
    std::vector<SdpCandidate> candidates =
        ConferenceManager::candidatesListFromProtocolCandidates(answer.session_candidates());
    // Without candidates there is no address to connect to. A failed leave takes precedence in the
    // report here, whereas the failures further down report their own cause and drop the leave's.
    if (candidates.empty()) {
        platform::Error leaveError;
        if (leave(conference, &leaveError)) {
            platform::setError(error, joinAnswerWithoutCandidatesError());
        } else {
            platform::setError(error, std::move(leaveError));
        }
        return nullptr;
    }
    conference->setServerAnswer(
        ConferenceManager::descriptionWithProtocolDescription(answer.session_description()),
        candidates);

    // 8. An offer to each participant on the air; every participant's status.
    std::map<std::string, SdpMessage> offers;
    // With the user, A on the air, B not on the air and an entry whose id cannot be read, only A
    // gets an offer, A and B get a status and a device type, and the other two are skipped.
    for (const auto& participant : joined->participants()) {
        OptionalGuid participantId = guidFromWire(participant.user_id());
        // The user the join is for is no participant of their own: the conference
        // knows that only while the main session holds the user, which it may have
        // lost since the join began.
        if (!participantId || *participantId == *userId) {
            continue;
        }
        if (participant.status() == OM_CONFERENCE_USER_STATUS_ON_AIR) {
            if (auto participantOffer = conference->createOfferForParticipant(*participantId)) {
                offers.emplace(participantId->string(), std::move(*participantOffer));
            }
        }
        conference->updateConferenceUserWithStatus(
            *participantId, ConferenceUser::conferenceUserStatusFromProtocol(participant.status()));
        conference->updateConferenceUserWithDeviceType(*participantId, participant.device_type());
    }

    // 9-10. The offers, in one request.
    if (!offers.empty()) {
        auto offersRequest = std::make_shared<CreateConferenceOffersRequest>();
        offersRequest->conference = conference;
        offersRequest->offers = std::move(offers);
        // A separate slot, since `error` may be null and a failure here must still be noticed to
        // undo the join.
        platform::Error offersError;
        executor->dispatchOneWay(offersRequest, &offersError);
        if (offersError.isSet()) {
            platform::Error leaveError;
            leave(conference, &leaveError);
            platform::setError(error, std::move(offersError));
            return nullptr;
        }
    }

    // 11. The main session hears of the join. Without it the join has failed, and
    // the user is not left in a conference with the sound on.
    platform::Error openError;
    std::unique_ptr<Session> main = sessionStore->openSession(&openError);
    if (!main) {
        // A missing session may come without an error; this fills one in, so that the caller never
        // gets null with an unset reason.
        if (!openError.isSet()) {
            openError = requestError(RequestError::NoResponse, "The main session is gone");
        }
        platform::Error leaveError;
        leave(conference, &leaveError);
        platform::setError(error, std::move(openError));
        return nullptr;
    }
    main->push(*PushBuilder::conferenceJoined(*conference->confId()));
    main.reset();

    // 12-13.
    markOnAir(*conference);
    eventBus->publishEvent(std::make_shared<ConferenceJoinedMonitorEvent>(conference));
    auto result = std::make_shared<ConferenceResult>();
    result->conference = conference;
    return result;
}

// Null without an error is allowed here, as joinOnMediaSession then reports the missing answer.
// The conference must have an id, which opening its media session has already relied on.
std::shared_ptr<const OMConferenceJoinedResponse> JoinConferenceHandler::doJoin(
    Session& session, const Conference& conference, const SdpMessage& offer, const KTGUID& userId,
    platform::Error* error) {
    return session.request(
        *RequestBuilder::joinConference(KTGUID::dataWithGUID(*conference.confId()),
                                        conference.securityToken(), KTGUID::dataWithGUID(userId),
                                        conference_session::protocolOfferFromOffer(offer)),
        OMResponseRoot::conferenceJoinedResponse(), error);
}

// `leaveError` must be non-null and unset on entry, because the result is read from it.
// LeaveConferenceHandler cleans up locally before it reports a failed request, so false alone does
// not mean that the sound still runs.
bool JoinConferenceHandler::leave(const std::shared_ptr<Conference>& conference,
                                  platform::Error* leaveError) {
    auto request = std::make_shared<LeaveConferenceRequest>();
    request->conference = conference;
    executor->dispatchOneWay(request, leaveError);
    return !leaveError->isSet();
}

// A missing activity is only logged; the join still succeeds.
void JoinConferenceHandler::markOnAir(const Conference& conference) {
    auto activity = activityRepository->activeActivityWithId(conference.confId()->string());
    if (!activity) {
        platform::log::error(kTag,
                             "ERROR : (JoinConference) activity not found, cannot set it to OnAir "
                             "state");
        return;
    }
    // The captured pointer keeps the activity alive until the change has run, however late that
    // is.
    postModelChange([activity] {
        activity->beginUpdate();
        activity->setStatus(ActiveConferenceStatus::kOnAirHere);
        activity->commitUpdate();
    });
}
