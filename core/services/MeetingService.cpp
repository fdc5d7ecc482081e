/*
 * Turns the screens' calls about meetings into either a read of the repository or a request value.
 * The list comes from the repository, which answers at once when it can and otherwise leaves the
 * answer to the delegate. The other operations build a request, fill its fields and pass it to the
 * base class, which queues it on this service's executor. Observers of the cached meetings are
 * handed on to the repository, so this class keeps no list of its own.
 */
#include "core/services/MeetingService.h"

#include "core/model/Meeting.h"

#include <variant>

std::optional<std::vector<std::shared_ptr<Meeting>>> MeetingService::loadMeetings(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // None means the list is not there yet and the delegate will hear of it. It is passed on as
    // none, so a caller can tell it from an empty list.
    auto objects = meetingRepository->getAllObjects(delegate);
    if (!objects) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Meeting>> meetings;
    for (const auto& object : *objects) {
        // Objects of another class are skipped and the order is kept: three objects of which one
        // is no Meeting give a list of two.
        if (auto meeting = std::dynamic_pointer_cast<Meeting>(object)) {
            meetings.push_back(std::move(meeting));
        }
    }
    return meetings;
}

void MeetingService::preloadData() {
    // The service is its own delegate here, and the callbacks it inherits do nothing.
    // weak_from_this() needs the service to be owned by a shared_ptr; otherwise the pointer passed
    // is empty.
    loadMeetings(weak_from_this());
}

KTRequestIdentifier MeetingService::loadDetailsForMeetingId(
    const KTGUID& meetingId, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<LoadMeetingDetailsRequest>();
    request->meetingId = meetingId;
    return processAsyncRequest(request, delegate);
}

std::optional<KTRequestIdentifier> MeetingService::loadDataWithId(
    const KTIdentifierValue& meetingId, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // get_if answers null when the identifier holds something other than a string. That case and a
    // text that is no GUID share the early return below, before a request is built.
    const auto* text = std::get_if<std::string>(&meetingId);
    std::optional<KTGUID> id = text ? KTGUID::guidRef(*text) : std::nullopt;
    if (!id) {
        return std::nullopt;
    }
    return loadDetailsForMeetingId(*id, delegate);
}

void MeetingService::sendMessage(const std::string& message, const KTGUID& meetingId,
                                 const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SendMessageRequest>();
    request->meetingId = meetingId;
    request->message = message;
    // The identifier is dropped, so the caller learns of the outcome through the delegate alone.
    processAsyncOneWayRequest(request, delegate);
}

void MeetingService::createMeetingWithContactIds(
    const std::vector<std::string>& contactIds, const std::vector<std::string>& emails,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<CreateMeetingRequest>();
    request->contactIds = contactIds;
    request->contactEmails = emails;
    // Set for each meeting created here; callers have no say in it.
    request->keepHistory = true;
    processAsyncRequest(request, delegate);
}

void MeetingService::markMeetingAsRead(const KTGUID& meetingId,
                                       std::chrono::system_clock::time_point date,
                                       const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<ReadMeetingRequest>();
    request->meetingId = meetingId;
    request->readDate = date;
    processAsyncOneWayRequest(request, delegate);
}

void MeetingService::registerMeetingsDelegate(
    const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    meetingRepository->addObjectsDelegate(observer);
}

void MeetingService::unregisterMeetingsDelegate(const KTCacheObjectDelegate* observer) {
    meetingRepository->removeObjectDelegate(observer);
}
