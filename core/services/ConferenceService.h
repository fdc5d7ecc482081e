#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the screens call to create conferences, start them at once, schedule and
// cancel them, and walk the dial-in number tree. Each operation hands one request
// to the executor; the delegate tells the outcomes apart by the request type of
// the identifier it is called back with ("CreateConference", "CreateMeetNow",
// "SearchPstnPhoneNumber"...).
class ConferenceService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<ConferenceService>& in) {
        in.property("executor", &ConferenceService::executor);
    }

    // With these members (user id texts); a ConferenceResult.
    void createConference(const std::vector<std::string>& guests,
                          const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The conference of a scheduled meet; a ConferenceResult.
    void createConferenceFromMeetId(const std::string& meetId,
                                    const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void cancelScheduledConferenceWithMeetId(const std::string& meetId,
                                             const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The children of a dial-in node (its id as the server gave it); a PstnPhoneNumberResult.
    void getPstnSubNodeWithParentId(const std::string& nodeId, std::int32_t level,
                                    const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // At once, with members and e-mail guests; a ConferenceResult.
    void meetNowWithGuestIds(const std::vector<std::string>& guestIds,
                             const std::vector<std::string>& mails, const std::string& message,
                             const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Durations and start times in milliseconds; the rule in iCalendar form, empty
    // for none.
    void createScheduledWithContacts(const std::vector<std::string>& contacts,
                                     const std::vector<std::string>& emails,
                                     const std::string& title, const std::string& description,
                                     std::int64_t duration, const std::string& recurrenceRule,
                                     std::int64_t startTime,
                                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::shared_ptr<RequestExecutor> executor;
};
