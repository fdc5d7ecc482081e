/*
 * Copies the arguments of each call into a fresh request and hands it to the executor with the
 * delegate, which is the only way the outcome comes back. Creating, meeting at once and searching
 * dial-in numbers go through dispatchBaseAsync, while cancelling and scheduling go through
 * dispatchOneWayAsync. Arguments are passed on unchecked, and no state is kept between calls, so
 * they need no particular order.
 */
#include "core/services/ConferenceService.h"

#include "core/requests/ConferenceRequests.h"

void ConferenceService::createConference(const std::vector<std::string>& guests,
                                         const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<CreateConferenceRequest>();
    request->guests = guests;
    executor->dispatchBaseAsync(request, delegate);
}

void ConferenceService::createConferenceFromMeetId(
    const std::string& meetId, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<CreateConferenceFromMeetRequest>();
    request->meetId = meetId;
    executor->dispatchBaseAsync(request, delegate);
}

void ConferenceService::cancelScheduledConferenceWithMeetId(
    const std::string& meetId, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<CancelScheduledConferenceRequest>();
    request->meetId = meetId;
    executor->dispatchOneWayAsync(request, delegate);
}

void ConferenceService::getPstnSubNodeWithParentId(
    const std::string& nodeId, std::int32_t level,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // One step of the tree per call: the caller goes deeper by passing a node id from an earlier
    // answer with its level. Nothing here checks that the two belong together.
    auto request = std::make_shared<SearchPstnPhoneNumberRequest>();
    request->nodeId = nodeId;
    request->level = level;
    executor->dispatchBaseAsync(request, delegate);
}

void ConferenceService::meetNowWithGuestIds(const std::vector<std::string>& guestIds,
                                            const std::vector<std::string>& mails,
                                            const std::string& message,
                                            const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // Members go in by user id and outside guests by mail address, in separate lists; either may
    // be empty as far as this method goes.
    auto request = std::make_shared<CreateMeetNowRequest>();
    request->guestIds = guestIds;
    request->guestMails = mails;
    request->message = message;
    executor->dispatchBaseAsync(request, delegate);
}

void ConferenceService::createScheduledWithContacts(
    const std::vector<std::string>& contacts, const std::vector<std::string>& emails,
    const std::string& title, const std::string& description, std::int64_t duration,
    const std::string& recurrenceRule, std::int64_t startTime,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<CreateScheduledRequest>();
    request->contacts = contacts;
    request->emails = emails;
    request->title = title;
    request->description = description;
    // The duration and the start time are both 64-bit millisecond counts, so the compiler cannot
    // catch a swap. A 30-minute meeting has a duration of 30 × 60 × 1000 = 1800000, a length and
    // not an end time.
    request->duration = duration;
    request->recurrenceRule = recurrenceRule;
    request->startTime = startTime;
    executor->dispatchOneWayAsync(request, delegate);
}
