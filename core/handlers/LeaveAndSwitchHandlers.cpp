/*
 * Moves the user out of conferences and from one to another. A switch dispatches the leave of the
 * active conference, which finds the one with running sound and dispatches the leave that fits its
 * type; the switch then dispatches an ordinary join. Each handler here takes the membership lock
 * itself, also when dispatched by another that holds it, so holds must be able to nest.
 */
#include "core/handlers/LeaveAndSwitchHandlers.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ModelChange.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ContactInvitation.h"
#include "core/model/DemoConference.h"
#include "platform/log/Log.h"

#include <stdexcept>

namespace {

constexpr std::string_view kTag = "LeaveConference";

}  // namespace

void LeaveConferenceHandler::handleRequest(const LeaveConferenceRequest& request,
                                           platform::Error* error) {
    if (!request.conference) {
        throw std::invalid_argument("LeaveConferenceRequest without a conference");
    }
    auto held = membershipLock->hold();
    // The request shares ownership, so this reference stays valid after the repository drops the
    // conference below.
    Conference& conference = *request.conference;
    const OptionalGuid conferenceId = conference.confId();

    // A conference without a registration gets nothing sent: the store would have
    // nothing to open, and the clean-up below is all there is to do.
    platform::Error slot;
    if (request.disconnectSession && conferenceId &&
        mediaSessionStore->isMediaSessionRegistered(*conferenceId)) {
        // A registered session may still fail to open. Nothing is sent then, `slot` stays unset
        // and the leave counts as successful.
        if (auto session = mediaSessionStore->openMediaSession(*conferenceId)) {
            doLeave(*session, request, &slot);
        }
    }

    // Whatever the server said: the user is out of the conference here.
    conference.stopMediaSession();
    if (conferenceId) {
        mediaSessionStore->endMediaSession(*conferenceId);
    }
    conferenceRepository->deleteObject(request.conference);
    auto activity =
        conferenceId ? activityRepository->activeActivityWithId(conferenceId->string()) : nullptr;
    if (activity) {
        // Worked out before posting and captured by value, because the request may be gone when
        // the change runs.
        const std::int32_t status = request.disconnectSession
                                        ? ActiveConferenceStatus::kLive
                                        : ActiveConferenceStatus::kOnAirElsewhere;
        postModelChange([activity, status] {
            activity->beginUpdate();
            activity->setStatus(status);
            activity->commitUpdate();
        });
    } else {
        platform::log::error(kTag,
                             "ERROR : (LeaveConference) activity not found, cannot set it to Live "
                             "state");
    }
    // Only the leave request writes to `slot`, so a missing activity is logged but not reported to
    // the caller.
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
    }
}

void LeaveConferenceHandler::doLeave(Session& session, const LeaveConferenceRequest& request,
                                     platform::Error* error) {
    // The holder may have no user any more; the request then goes out with an empty user id
    // instead of being dropped.
    const std::optional<KTGUID> userId = sessionHolder->userId();
    session.request(
        *RequestBuilder::leaveConference(KTGUID::dataWithGUID(*request.conference->confId()),
                                         request.conference->securityToken(),
                                         userId ? KTGUID::dataWithGUID(*userId) : std::string()),
        error);
}

void LeaveActiveConferenceHandler::handleRequest(const LeaveActiveConferenceRequest& /*request*/,
                                                 platform::Error* error) {
    auto held = membershipLock->hold();
    std::shared_ptr<Conference> active;
    for (const auto& object : conferenceRepository->getAllObjects()) {
        auto conference = std::dynamic_pointer_cast<Conference>(object);
        // Objects of other types and conferences without an audio session are passed over.
        if (conference && conference->audioSession() && conference->audioSession()->isStarted()) {
            active = conference;
        }
    }
    // Nothing to leave is a success: `error` stays untouched, so a join waiting on this leave goes
    // on.
    if (!active) {
        return;
    }
    // Tested first, because a demonstration conference is a Conference too and would otherwise get
    // the ordinary leave.
    if (auto demo = std::dynamic_pointer_cast<DemoConference>(active)) {
        auto leave = std::make_shared<LeaveDemoConferenceRequest>();
        leave->conference = demo;
        executor->dispatchOneWay(leave, error);
        return;
    }
    auto leave = std::make_shared<LeaveConferenceRequest>();
    leave->conference = active;
    executor->dispatchOneWay(leave, error);
}

std::shared_ptr<ConferenceResult> SwitchToConferenceHandler::handleRequest(
    const SwitchToConferenceRequest& request, platform::Error* error) {
    const auto& activity = request.conferenceActivity;
    if (!activity || !activity->conferenceId()) {
        throw std::invalid_argument("SwitchToConferenceRequest without a conference activity");
    }
    auto held = membershipLock->hold();
    executor->dispatchOneWay(std::make_shared<LeaveActiveConferenceRequest>(), error);
    if (error && error->isSet()) {
        return nullptr;
    }

    // The lookup has to follow the leave, which deletes the left conference from the repository.
    // Looked up earlier, a switch to the conference already active would join an object that is no
    // longer stored.
    std::shared_ptr<Conference> conference =
        conferenceRepository->conferenceWithId(activity->conferenceId()->string());
    if (!conference) {
        conference =
            Conference::conferenceFromActiveConferenceActivity(*activity, conferenceFactory());
        // Storing it lets a later LeaveActiveConferenceRequest find it, as that searches the
        // repository for running sound.
        conferenceRepository->addObject(conference);
    }
    for (const auto& invited : activity->users()) {
        if (invited) {
            conference->addPendingUser(invited->user, invited->countDownTimestamp, true);
        }
    }

    auto join = std::make_shared<JoinConferenceRequest>();
    join->conference = conference;
    platform::Error slot;
    // The cast gives null both for no result and for one of another type. Either counts as a
    // failed join, and the join's own error is preferred when it is set.
    auto joined = std::dynamic_pointer_cast<ConferenceResult>(executor->dispatchBase(join, &slot));
    if (slot.isSet() || !joined) {
        platform::setError(error, slot.isSet() ? std::move(slot)
                                               : requestError(RequestError::InternalFailure,
                                                              "The join gave no conference"));
        return nullptr;
    }
    auto result = std::make_shared<ConferenceResult>();
    result->conference = conference;
    return result;
}
