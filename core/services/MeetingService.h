#pragma once

#include "core/repositories/MeetingRepository.h"
#include "core/services/MessagingService.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTCacheObjectDelegate.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTIdentifying.h"
#include "toolkit/KTRequestIdentifier.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Meeting;

// What screens call for the meetings: the list, one meeting's details, chat
// messages, new meetings and the read mark. One shared instance.
class MeetingService : public MessagingService,
                       public std::enable_shared_from_this<MeetingService> {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    static void declareInjections(platform::di::Injections<MeetingService>& in) {
        in.inherit<MessagingService>();
        in.property("meetingRepository", &MeetingService::meetingRepository);
    }

    // The cached meetings when loaded; otherwise none, and `delegate` later hears
    // the MeetingsLoadedResult.
    std::optional<std::vector<std::shared_ptr<Meeting>>> loadMeetings(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Starts the load; the outcome is not looked at.
    void preloadData() override;

    // A MeetingsLoadedResult with the one meeting; a cached one is updated in place.
    KTRequestIdentifier loadDetailsForMeetingId(
        const KTGUID& meetingId, const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The same from the id's text; none, and nothing sent, for a text that is no id
    // (or an identifier that is no text).
    std::optional<KTRequestIdentifier> loadDataWithId(
        const KTIdentifierValue& meetingId,
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate) override;
    void sendMessage(const std::string& message, const KTGUID& meetingId,
                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // A MeetingResult: the cached meeting of the new id, else the new one.
    void createMeetingWithContactIds(const std::vector<std::string>& contactIds,
                                     const std::vector<std::string>& emails,
                                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void markMeetingAsRead(const KTGUID& meetingId, std::chrono::system_clock::time_point date,
                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    void registerMeetingsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterMeetingsDelegate(const KTCacheObjectDelegate* observer);

    std::shared_ptr<MeetingRepository> meetingRepository;
};
