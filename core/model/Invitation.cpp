/*
 * Turns an invitation push into an Invitation and sends the user's answer to it.
 * invitationWithProtocol reads the ids, conference description, invited people and the manager's
 * address and token into the object it was given. The three answers each wrap the invitation in a
 * request of their own and pass it to the executor, which must be set before.
 */
#include "core/model/Invitation.h"

#include "core/requests/ConferenceRequests.h"

std::shared_ptr<Invitation> Invitation::invitationWithProtocol(
    const OMInvitationReceivedPushUp& push, std::shared_ptr<Invitation> invitation) {
    invitation->setConferenceId(guidFromWire(push.conferenceId()));
    invitation->setInviter(guidFromWire(push.inviterId()));
    // The injected factory comes first; a plain ConferenceInfo serves when none was injected, so
    // the reader below gets an object either way.
    auto info = invitation->conferenceInfoFactory ? invitation->conferenceInfoFactory()
                                                  : std::make_shared<ConferenceInfo>();
    invitation->setConferenceInfo(
        ConferenceInfo::conferenceInfoFromProtocol(push.conferenceInfo(), info));
    ContactInvitations users;
    for (const OMInvitation& invited : push.invitationsList()) {
        users.push_back(ContactInvitation::fromProtocol(
            invited, invitation->contactInvitationFactory ? invitation->contactInvitationFactory()
                                                          : nullptr));
    }
    // The list is built aside and set once, complete, instead of growing inside the property.
    invitation->setUsers(std::move(users));
    invitation->setSecurityToken(push.securityToken());
    invitation->setManagerHost(push.conferenceManagerHost());
    invitation->setManagerPort(push.conferenceManagerPort());
    return invitation;
}

void Invitation::accept(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<AcceptInvitationRequest>();
    // shared_from_this needs the invitation to be owned by a shared_ptr already; the same holds
    // for later and decline.
    request->invitation = std::static_pointer_cast<Invitation>(shared_from_this());
    // Accepting goes through dispatchBaseAsync, unlike the other two answers, which are sent one
    // way.
    executor->dispatchBaseAsync(request, delegate);
}

void Invitation::later(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<LaterInvitationRequest>();
    request->invitation = std::static_pointer_cast<Invitation>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

void Invitation::decline(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<DeclineInvitationRequest>();
    request->invitation = std::static_pointer_cast<Invitation>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

std::string Invitation::description() {
    const auto conference = KTGUID::stringWithCFUUIDRef(conferenceId());
    const auto from = KTGUID::stringWithCFUUIDRef(inviter());
    return "Invitation to " + conference.value_or("(none)") + " from " + from.value_or("(none)");
}
