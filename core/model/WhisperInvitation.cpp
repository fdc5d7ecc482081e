/*
 * Builds the invitation's key from its conference and inviter, and sends the user's answer as a
 * one-way request that carries the invitation itself. Accepting and declining change no state
 * here; cancel sets the flag that description reports.
 */
#include "core/model/WhisperInvitation.h"

#include "core/requests/ConferenceRequests.h"

std::string WhisperInvitation::identifierFor(Conference& conference, ConferenceUser& inviter) {
    return describeIdentifier(conference.identifier()) + describeIdentifier(inviter.identifier());
}

KTIdentifierValue WhisperInvitation::identifier() {
    {
        std::lock_guard lock(identifierMutex_);
        // Until both ends are set, the base identifier is returned and a later call tries again.
        // Once fixed, the key no longer follows a changed conference or inviter. Texts "12" and
        // "7" give "127".
        if (!identifierFixed_ && conference_ && inviter_) {
            identifierFixed_ = true;
            setIdentifier(identifierFor(*conference_, *inviter_));
        }
    }
    return KTBusinessObject::identifier();
}

void WhisperInvitation::accept(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<AcceptWhisperRequest>();
    request->whisper = std::static_pointer_cast<WhisperInvitation>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

void WhisperInvitation::decline(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<DeclineWhisperRequest>();
    request->whisper = std::static_pointer_cast<WhisperInvitation>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

void WhisperInvitation::cancel() {
    beginUpdate();
    setCancelled(true);
    commitUpdate();
}

std::string WhisperInvitation::description() {
    return "WhisperInvitation " + describeIdentifier(identifier()) +
           (cancelled() ? " cancelled" : "");
}
