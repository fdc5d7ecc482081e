/*
 * Sends invitations and answers received ones, over two different routes. Inviting uses the main
 * session and turns each invitation in the answer into a pending user of the conference and an
 * entry of its activity. Declining and putting off share one template: it opens a connection to
 * the conference's manager, sends the request that the subclass builds, closes the connection and
 * then calls the subclass's follow-up step. A request without its conference or invitation throws,
 * while failures at run time go to the error slot.
 */
#include "core/handlers/InvitationHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/pushes/PushBuilder.h"
#include "core/handlers/ModelChange.h"
#include "core/handlers/WireIds.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/Invitation.h"
#include "responses/Response.om.h"
#include "toolkit/KTGUID.h"

#include <stdexcept>
#include <vector>

void InviteUserHandler::handleOnSession(Session& session, const InviteUserRequest& request,
                                        platform::Error* error) {
    if (!request.conference || !request.conference->confId()) {
        throw std::invalid_argument("InviteUserRequest without a conference");
    }
    const std::shared_ptr<Conference>& conference = request.conference;
    auto answer = session.request(
        *RequestBuilder::inviteUsers(KTGUID::dataWithGUID(*conference->confId()),
                                     conference->securityToken(), wireIdsFromTexts(request.guests)),
        OMResponseRoot::userInvitedResponse(), error);
    if (!answer) {
        return;
    }

    ContactInvitations invited;
    for (const OMInvitation& invitation : answer->invitationsList()) {
        auto profile = ShortProfile::shortProfileFromProtocolShortProfile(invitation.user(),
                                                                          shortProfileFactory());
        // The server's countdown goes through the timer service before use. It is 0 when the
        // invitation carries none or no timer service was injected, so 0 stands for no countdown.
        const std::int64_t countDown =
            invitation.has_countdown_timestamp() && timerService
                ? timerService->add(static_cast<double>(invitation.countdownTimestamp()))
                : 0;
        auto entry = contactInvitationFactory();
        entry->user = profile;
        entry->countDownTimestamp = countDown;
        invited.push_back(std::move(entry));
        // The conference posts its change to the main thread itself.
        conference->addPendingUser(profile, countDown, true);
    }
    // Looked up only after the loop, so the conference gets its pending users even when no
    // activity is held for it. Only the activity's list is then skipped.
    auto activity =
        conferenceActivityRepository->activeActivityWithId(conference->confId()->string());
    if (!activity || invited.empty()) {
        return;
    }
    postModelChange([activity, invited = std::move(invited)] {
        // The list is read inside the posted step, not before it, so changes made in the meantime
        // are kept. The new entries go at the end with no check for duplicates here: 2 users and 3
        // invitations give 5.
        ContactInvitations users = activity->users();
        users.insert(users.end(), invited.begin(), invited.end());
        activity->beginUpdate();
        activity->setUsers(std::move(users));
        activity->commitUpdate();
    });
}

template <typename Request>
void InvitationAnswerHandler<Request>::handleRequest(const Request& request,
                                                     platform::Error* error) {
    if (!request.invitation) {
        throw std::invalid_argument("An invitation's answer without its invitation");
    }
    const Invitation& invitation = *request.invitation;
    // The answer names the local user, so without a log-in there is nothing to send and no
    // connection is opened.
    const std::optional<KTGUID> userId = userSessionHolder->userId();
    if (!invitation.conferenceId() || !userId) {
        platform::setError(error, requestError(RequestError::InternalFailure,
                                               "The invitation names no conference, or nobody "
                                               "is logged in"));
        return;
    }
    platform::Error failure;
    std::unique_ptr<Session> session = mediaSessionStore->openAnonymousMediaSession(
        invitation.managerHost(), invitation.managerPort(), &failure);
    if (session) {
        // The request is built only once the connection is open, so a failed connection uses up no
        // message id.
        session->request(*answerFor(invitation, KTGUID::dataWithGUID(*userId)), &failure);
    } else if (!failure.isSet()) {
        // Covers a null session that came without an error; otherwise the code below would take
        // the answer as delivered.
        failure = platform::Error(ConnectionErrorDomain, ConnectionError::NotConnected,
                                  "The conference's manager cannot be reached");
    }
    // Ends the one-shot connection before the outcome is handled, so it is not held open while the
    // follow-up step opens the main session.
    session.reset();
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
        return;
    }
    answered(invitation, error);
}

// The template's body lives in this source file, so each request type it serves must be
// instantiated here; a further type without such a line would fail to link.
template class InvitationAnswerHandler<DeclineInvitationRequest>;
template class InvitationAnswerHandler<LaterInvitationRequest>;

RequestBuilder::Request DeclineInvitationHandler::answerFor(
    const Invitation& invitation, const RequestBuilder::Bytes& userId) const {
    return RequestBuilder::declineInvitation(KTGUID::dataWithGUID(*invitation.conferenceId()),
                                             invitation.securityToken(), userId);
}

void DeclineInvitationHandler::answered(const Invitation& invitation, platform::Error* error) {
    // Reached only after the manager's connection is closed. The caller's error slot goes to the
    // opening, so a failure there is reported; the push itself is sent without looking at an
    // outcome.
    std::unique_ptr<Session> main = sessionStore->openSession(error);
    if (main) {
        main->push(*PushBuilder::conferenceDeclined(*invitation.conferenceId()));
    }
}

// Only builds the request: with no follow-up of its own, this handler is done once the manager has
// acknowledged.
RequestBuilder::Request LaterInvitationHandler::answerFor(
    const Invitation& invitation, const RequestBuilder::Bytes& userId) const {
    return RequestBuilder::laterInvitation(KTGUID::dataWithGUID(*invitation.conferenceId()),
                                           invitation.securityToken(), userId);
}
