/*
 * Creates conferences on the server, files them with their activities in the repositories, and
 * joins them by dispatching further requests through the executor. A creation runs in a fixed
 * order: the before-step stores a meeting where one is needed, the session request sends its id,
 * and the answer becomes a conference and an activity. The handlers then differ in when they file
 * the activity, raise the badge and invite guests. The meeting is kept in the handler between two
 * steps, so one handler object serves one request at a time. Accepting an invitation creates
 * nothing and only joins a conference already held.
 */
#include "core/handlers/ConferenceStartHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/HandlerErrors.h"
#include "core/handlers/MeetingHandlers.h"
#include "core/handlers/WireIds.h"
#include "core/model/Badge.h"
#include "core/model/Invitation.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"
#include "toolkit/KTGUID.h"

#include <set>
#include <stdexcept>

namespace {

// Gives an empty string when there is no meeting or it has no id, so the request builders are
// never handed a null.
std::string wireMeetingId(const std::shared_ptr<Meeting>& meeting) {
    return meeting && meeting->meetingId() ? KTGUID::dataWithGUID(*meeting->meetingId())
                                           : std::string();
}

}  // namespace

template <typename Request>
void ConferenceStartHandler<Request>::createMeeting(const std::vector<std::string>& contactIds,
                                                    const std::vector<std::string>& contactEmails,
                                                    platform::Error* error) {
    // Kept in the member because the session step, which runs later, reads the id from it.
    meeting = createMeetingKeepingHistory(*executor, contactIds, contactEmails, error);
}

// Also 0 when no timer service is set, so a caller can't tell that from an invitation without a
// countdown.
template <typename Request>
std::int64_t ConferenceStartHandler<Request>::localCountDown(const OMInvitation& invitation) const {
    if (!invitation.has_countdown_timestamp() || !timerService) {
        return 0;
    }
    return timerService->add(static_cast<double>(invitation.countdownTimestamp()));
}

template <typename Request>
typename ConferenceStartHandler<Request>::Started ConferenceStartHandler<Request>::startedFrom(
    const OMConferenceCreatedResponse& answer, bool withPendingGuests) {
    Started started;
    started.conference =
        Conference::conferenceFromCreatedConferenceProtocol(answer, conferenceFactory());
    // Made while the conference has no participants and nobody else holds it.
    started.activity = ActiveConferenceActivity::activeConferenceFromConference(*started.conference,
                                                                                activityFactory());
    if (!withPendingGuests) {
        return started;
    }
    ContactInvitations listed;
    // Holds the ids already listed. If the answer names A, B, A and the local user, the conference
    // is offered all four, while the activity lists A and B.
    std::set<std::string> seen;
    for (const OMInvitation& invitation : answer.invitationsList()) {
        auto profile = ShortProfile::shortProfileFromProtocolShortProfile(invitation.user(),
                                                                          shortProfileFactory());
        const std::int64_t countDown = localCountDown(invitation);
        // Every invitation goes to the conference, before the filter below, which only decides
        // what the activity lists.
        started.conference->addPendingUser(profile, countDown, true);
        // The activity lists whom the conference takes: neither the local user nor
        // anyone twice.
        const OptionalGuid& userId = profile->userId();
        // The order matters: the id is tested before it is dereferenced, and it enters the set
        // only when the entry is not the local user.
        if (!userId || started.conference->isCurrentUser(*userId) ||
            !seen.insert(userId->string()).second) {
            continue;
        }
        auto entry = contactInvitationFactory();
        entry->user = profile;
        entry->countDownTimestamp = countDown;
        listed.push_back(std::move(entry));
    }
    // Set once, when the list is complete; without pending guests the function has returned before
    // this and the activity keeps the users it was made with.
    started.activity->setUsers(std::move(listed));
    return started;
}

// A false return always comes with a failure handed to setError: a dispatch that gives neither a
// result nor an error is turned into an internal failure. Callers can therefore return null at
// once.
template <typename Request>
bool ConferenceStartHandler<Request>::join(const std::shared_ptr<Conference>& conference,
                                           platform::Error* error) {
    auto request = std::make_shared<JoinConferenceRequest>();
    request->conference = conference;
    platform::Error failure;
    auto joined = executor->dispatchBase(request, &failure);
    if (!failure.isSet() && !joined) {
        failure = requestError(RequestError::InternalFailure, "The join gave no conference");
    }
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
        return false;
    }
    return true;
}

template <typename Request>
void ConferenceStartHandler<Request>::raiseLiveBadge() {
    badgeManager->notifyBadgeIncremented(Badge::kLiveConference);
}

template <typename Request>
std::shared_ptr<ConferenceResult> ConferenceStartHandler<Request>::resultWith(
    std::shared_ptr<Conference> conference) {
    auto result = std::make_shared<ConferenceResult>();
    result->conference = std::move(conference);
    return result;
}

// The member definitions are in this source file, so each request type needs its instantiation
// here; a handler for a further type would not link without one.
template class ConferenceStartHandler<CreateConferenceRequest>;
template class ConferenceStartHandler<CreateMeetNowRequest>;
template class ConferenceStartHandler<CreateConferenceFromMeetRequest>;

void CreateConferenceHandler::before(const CreateConferenceRequest& request,
                                     platform::Error* error) {
    createMeeting(request.guests, {}, error);
}

std::shared_ptr<ConferenceResult> CreateConferenceHandler::handleOnSession(
    Session& session, const CreateConferenceRequest& request, platform::Error* error) {
    auto answer = doCreate(session, request, error);
    if (!answer) {
        return nullptr;
    }
    // No pending guests are taken from the answer, because this handler invites them itself after
    // the join.
    Started started = startedFrom(*answer, false);
    // Both are filed before the join, which looks for the activity of its conference. They stay
    // filed if the join fails.
    conferenceRepository->addObject(started.conference);
    conferenceActivityRepository->addObject(started.activity);
    if (!join(started.conference, error)) {
        return nullptr;
    }

    // Sent only after the join has succeeded, with the guest ids of the original request.
    auto invite = std::make_shared<InviteUserRequest>();
    invite->conference = started.conference;
    invite->guests = request.guests;
    platform::Error inviteError;
    executor->dispatchOneWay(invite, &inviteError);
    if (inviteError.isSet()) {
        // The user is not left alone in a conference nobody was asked to.
        auto leave = std::make_shared<LeaveConferenceRequest>();
        leave->conference = started.conference;
        // The leave has its own error slot, so a failed leave can't replace the invitation's
        // failure, which is the one the caller gets.
        platform::Error leaveError;
        executor->dispatchOneWay(leave, &leaveError);
        platform::setError(error, std::move(inviteError));
        return nullptr;
    }
    raiseLiveBadge();
    return resultWith(started.conference);
}

std::shared_ptr<const OMConferenceCreatedResponse> CreateConferenceHandler::doCreate(
    Session& session, const CreateConferenceRequest& /*request*/, platform::Error* error) {
    return session.request(*RequestBuilder::createConferenceForMeetingId(wireMeetingId(meeting)),
                           OMResponseRoot::conferenceCreatedResponse(), error);
}

void CreateMeetNowHandler::before(const CreateMeetNowRequest& request, platform::Error* error) {
    createMeeting(request.guestIds, request.guestMails, error);
}

std::shared_ptr<ConferenceResult> CreateMeetNowHandler::handleOnSession(
    Session& session, const CreateMeetNowRequest& request, platform::Error* error) {
    auto answer = doCreateMeetNow(session, request, error);
    if (!answer) {
        return nullptr;
    }
    // The server has already invited the guests, so they are taken from its answer and no invite
    // request follows.
    Started started = startedFrom(*answer, true);
    conferenceRepository->addObject(started.conference);
    conferenceActivityRepository->addObject(started.activity);
    raiseLiveBadge();
    if (!join(started.conference, error)) {
        return nullptr;
    }
    return resultWith(started.conference);
}

std::shared_ptr<const OMConferenceCreatedResponse> CreateMeetNowHandler::doCreateMeetNow(
    Session& session, const CreateMeetNowRequest& request, platform::Error* error) {
    // Member ids are converted to their wire form, while mail addresses and the message go out as
    // given.
    return session.request(*RequestBuilder::meetNowWithGuestsWithIds(
                               wireIdsFromTexts(request.guestIds), request.guestMails,
                               wireMeetingId(meeting), request.message),
                           OMResponseRoot::conferenceCreatedResponse(), error);
}

std::shared_ptr<ConferenceResult> CreateConferenceFromMeetHandler::handleOnSession(
    Session& session, const CreateConferenceFromMeetRequest& request, platform::Error* error) {
    auto answer = doCreate(session, request, error);
    if (!answer) {
        return nullptr;
    }
    // There is no before-step here: the request's own meet id names the meeting, and the meeting
    // member is not used.
    Started started = startedFrom(*answer, true);
    conferenceRepository->addObject(started.conference);
    // A failed join leaves the conference filed, but neither its activity nor a raised badge.
    if (!join(started.conference, error)) {
        return nullptr;
    }
    // The join looked for the activity before it was filed: it is filed as the join
    // has left the user, on the air here.
    started.activity->setStatus(ActiveConferenceStatus::kOnAirHere);
    conferenceActivityRepository->addObject(started.activity);
    raiseLiveBadge();
    return resultWith(started.conference);
}

std::shared_ptr<const OMConferenceCreatedResponse> CreateConferenceFromMeetHandler::doCreate(
    Session& session, const CreateConferenceFromMeetRequest& request, platform::Error* error) {
    return session.request(*RequestBuilder::createConferenceFromMeetId(request.meetId),
                           OMResponseRoot::conferenceCreatedResponse(), error);
}

// A request without an invitation is a caller's mistake and throws; a conference that is not held
// can happen in normal use and is reported through the error.
std::shared_ptr<ConferenceResult> AcceptInvitationHandler::handleRequest(
    const AcceptInvitationRequest& request, platform::Error* error) {
    if (!request.invitation) {
        throw std::invalid_argument("AcceptInvitationRequest without an invitation");
    }
    const OptionalGuid& conferenceId = request.invitation->conferenceId();
    // An invitation without a conference id ends in the same error as one whose conference is not
    // held.
    std::shared_ptr<Conference> conference =
        conferenceId ? conferenceRepository->conferenceWithId(conferenceId->string()) : nullptr;
    if (!conference) {
        platform::setError(error, joinConferenceNotHeldError());
        return nullptr;
    }
    auto join = std::make_shared<JoinConferenceRequest>();
    join->conference = conference;
    // The join's error goes straight to the caller. The cast gives null for a null result as well
    // as for one of another type.
    return std::dynamic_pointer_cast<ConferenceResult>(executor->dispatchBase(join, error));
}
