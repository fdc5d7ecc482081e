/*
 * Carries out the four whisper steps along one path: check the request's objects, send one message
 * through acknowledged(), then change local state. Invite, leave and accept change the whisper
 * flag only after success, and accept then removes its invitation too; decline removes its
 * invitation either way. Missing objects throw std::invalid_argument before anything is sent,
 * while session and server failures come back through `error`.
 */
#include "core/handlers/WhisperHandlers.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ModelChange.h"
#include "core/model/Conference.h"

#include <stdexcept>

namespace {

// The participant's flag, changed on the main thread where the screens read it.
void markWhispering(const std::shared_ptr<ConferenceUser>& user, bool whispering) {
    // The lambda holds its own shared pointer, so the participant stays alive until the change has
    // run.
    postModelChange([user, whispering] { user->setIsWhispering(whispering); });
}

std::string wireIdOf(const ConferenceUser& user) {
    return KTGUID::dataWithGUID(user.userId());
}

// Lets both answers dereference the invitation, its conference and its inviter without further
// checks. The reference points at the object the request holds, so it must not outlive that
// request's pointer.
const WhisperInvitation& answeredWhisper(const std::shared_ptr<WhisperInvitation>& whisper) {
    if (!whisper || !whisper->conference() || !whisper->inviter()) {
        throw std::invalid_argument(
            "A whisper answer without its invitation, conference or inviter");
    }
    return *whisper;
}

}  // namespace

void InviteWhisperHandler::handleRequest(const InviteWhisperRequest& request,
                                         platform::Error* error) {
    // Checked before sending, because the message and the flag change dereference both pointers.
    if (!request.conference || !request.guest) {
        throw std::invalid_argument("InviteWhisperRequest without a conference or guest");
    }
    // acknowledged() calls the lambda before it returns, so capturing by reference holds.
    // `failure` is its own error slot, moved into `error` when set.
    const bool sent = acknowledged(
        *request.conference,
        [&](Session& session, platform::Error* failure) { doInvite(session, request, failure); },
        error);
    if (sent) {
        markWhispering(request.guest, true);
    }
}

void InviteWhisperHandler::doInvite(Session& session, const InviteWhisperRequest& request,
                                    platform::Error* error) {
    const Conference& conference = *request.conference;
    // The ids travel in wire form: conference, then local user, then guest. confId() is
    // dereferenced, so the conference must already have its id.
    session.request(*RequestBuilder::inviteWhisper(KTGUID::dataWithGUID(*conference.confId()),
                                                   conference.securityToken(), localUserWireId(),
                                                   wireIdOf(*request.guest)),
                    error);
}

void LeaveWhisperHandler::handleRequest(const LeaveWhisperRequest& request,
                                        platform::Error* error) {
    if (!request.conference || !request.user) {
        throw std::invalid_argument("LeaveWhisperRequest without a conference or participant");
    }
    const bool sent = acknowledged(
        *request.conference,
        [&](Session& session, platform::Error* failure) { doLeave(session, request, failure); },
        error);
    if (sent) {
        markWhispering(request.user, false);
    }
}

void LeaveWhisperHandler::doLeave(Session& session, const LeaveWhisperRequest& request,
                                  platform::Error* error) {
    const Conference& conference = *request.conference;
    // Names just the local user, unlike the invitation; the other participant is needed only for
    // the flag cleared after success.
    session.request(*RequestBuilder::leaveWhisper(KTGUID::dataWithGUID(*conference.confId()),
                                                  conference.securityToken(), localUserWireId()),
                    error);
}

void AcceptWhisperHandler::handleRequest(const AcceptWhisperRequest& request,
                                         platform::Error* error) {
    const WhisperInvitation& whisper = answeredWhisper(request.whisper);
    const bool sent = acknowledged(
        *whisper.conference(),
        [&](Session& session, platform::Error* failure) { doAccept(session, request, failure); },
        error);
    if (sent) {
        markWhispering(whisper.inviter(), true);
        // The request still holds the invitation, so `whisper` stays valid while the repository
        // lets go of it.
        whisperInvitationRepository->deleteObject(request.whisper);
    }
}

void AcceptWhisperHandler::doAccept(Session& session, const AcceptWhisperRequest& request,
                                    platform::Error* error) {
    const Conference& conference = *request.whisper->conference();
    // The last id is the inviter's, the participant whose flag is set once this succeeds.
    session.request(*RequestBuilder::acceptWhisper(KTGUID::dataWithGUID(*conference.confId()),
                                                   conference.securityToken(), localUserWireId(),
                                                   wireIdOf(*request.whisper->inviter())),
                    error);
}

void DeclineWhisperHandler::handleRequest(const DeclineWhisperRequest& request,
                                          platform::Error* error) {
    const WhisperInvitation& whisper = answeredWhisper(request.whisper);
    // The returned bool is not used: a failure still reaches the caller through `error`, and no
    // whisper flag changes here.
    acknowledged(
        *whisper.conference(),
        [&](Session& session, platform::Error* failure) { doDecline(session, request, failure); },
        error);
    // Declined here whatever the manager says: the user has answered it.
    whisperInvitationRepository->deleteObject(request.whisper);
}

void DeclineWhisperHandler::doDecline(Session& session, const DeclineWhisperRequest& request,
                                      platform::Error* error) {
    const Conference& conference = *request.whisper->conference();
    // Carries the same fields as the acceptance; only the kind of request tells the two answers
    // apart.
    session.request(*RequestBuilder::declineWhisper(KTGUID::dataWithGUID(*conference.confId()),
                                                    conference.securityToken(), localUserWireId(),
                                                    wireIdOf(*request.whisper->inviter())),
                    error);
}
