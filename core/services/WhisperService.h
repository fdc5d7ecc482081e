#pragma once

#include "core/repositories/WhisperInvitationRepository.h"
#include "core/services/MessagingService.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTCacheObjectDelegate.h"

#include <memory>

class Conference;
class ConferenceUser;

// What the conference window calls to start and end a whisper, and to follow the
// whisper invitations the user receives.
class WhisperService : public MessagingService {
  public:
    static void declareInjections(platform::di::Injections<WhisperService>& in) {
        in.inherit<MessagingService>();
        in.property("whisperRepository", &WhisperService::whisperRepository);
    }

    // The observer hears of new, cancelled and answered invitations.
    void registerWhisperDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterWhisperDelegate(const KTCacheObjectDelegate* observer);

    // Asks `user` to whisper (InviteWhisperRequest); its handler marks the guest
    // whispering once the server accepts.
    void inviteWhisperWithUser(const std::shared_ptr<ConferenceUser>& user,
                               const std::shared_ptr<Conference>& conference,
                               const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Ends the whisper with `user` (LeaveWhisperRequest).
    void stopWhisperWithUser(const std::shared_ptr<ConferenceUser>& user,
                             const std::shared_ptr<Conference>& conference,
                             const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::shared_ptr<WhisperInvitationRepository> whisperRepository;
};
