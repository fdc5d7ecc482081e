/*
 * Passes observers on to the invitation repository and turns whisper actions into one-way
 * requests. No whisper state is changed here; the outcome of a request goes to the delegate handed
 * over with it.
 */
#include "core/services/WhisperService.h"

#include "core/requests/ConferenceRequests.h"

void WhisperService::registerWhisperDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    whisperRepository->addObjectsDelegate(observer);
}

// Takes a plain pointer, so an observer can pass itself even from its destructor, when its weak
// pointers have already expired.
void WhisperService::unregisterWhisperDelegate(const KTCacheObjectDelegate* observer) {
    whisperRepository->removeObjectDelegate(observer);
}

void WhisperService::inviteWhisperWithUser(const std::shared_ptr<ConferenceUser>& user,
                                           const std::shared_ptr<Conference>& conference,
                                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<InviteWhisperRequest>();
    request->conference = conference;
    request->guest = user;
    processAsyncOneWayRequest(request, delegate);
}

void WhisperService::stopWhisperWithUser(const std::shared_ptr<ConferenceUser>& user,
                                         const std::shared_ptr<Conference>& conference,
                                         const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // The other person goes into `user` here, but into `guest` when inviting.
    auto request = std::make_shared<LeaveWhisperRequest>();
    request->conference = conference;
    request->user = user;
    processAsyncOneWayRequest(request, delegate);
}
