/*
 * Handlers for meetings, chat messages and scheduled conferences, each built around one protocol
 * call on the given session. Ids cross two borders: they go out as wire bytes, and the answered
 * ones are turned into text to look meetings up in the repository. Creating and loading details
 * consult that repository, while loading the list does not. Scheduling is the one with two steps:
 * it dispatches a meeting creation first and then names that meeting in its own request.
 */
#include "core/handlers/MeetingHandlers.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ModelChange.h"
#include "core/handlers/WireIds.h"
#include "responses/Response.pb.h"
#include "toolkit/KTGUID.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

// A missing id becomes an empty string, so callers can pass optional ids without testing them.
std::string wireId(const std::optional<KTGUID>& id) {
    return id ? KTGUID::dataWithGUID(*id) : std::string();
}

// Bytes that do not form a GUID give an empty text, and the repository lookup is then made with
// that empty text.
std::string textOf(const std::string& wire) {
    OptionalGuid id = guidFromWire(wire);
    return id ? id->string() : std::string();
}

}  // namespace

std::shared_ptr<MeetingResult> CreateMeetingHandler::handleOnSession(
    Session& session, const CreateMeetingRequest& request, platform::Error* error) {
    auto answer = session.request(
        *RequestBuilder::createMeetingWithContacts(wireIdsFromTexts(request.contactIds),
                                                   request.contactEmails, request.keepHistory),
        OMResponseRoot::meetingCreatedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    const std::string id = textOf(answer->meeting().meetingId());
    auto result = std::make_shared<MeetingResult>();
    // The lookup comes before the construction, so a meeting that is already known keeps its
    // object identity for those who hold it.
    result->meeting = meetingRepository->meetingWithId(id);
    if (!result->meeting) {
        auto made = Meeting::meetingWithProtocolMeeting(answer->meeting(), meetingFactory());
        meetingRepository->addObject(made);
        // The repository's own load may have filed the meeting meanwhile: the cached
        // object is the one to answer, whichever came first.
        result->meeting = meetingRepository->meetingWithId(id);
        // If the repository still does not return the meeting under this id, the new object is
        // answered, so a successful creation always carries a meeting.
        if (!result->meeting) {
            result->meeting = std::move(made);
        }
    }
    return result;
}

std::shared_ptr<MeetingsLoadedResult> LoadMeetingsHandler::handleOnSession(
    Session& session, const LoadMeetingsRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadMeetings(),
                                  OMResponseRoot::meetingsLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<MeetingsLoadedResult>();
    for (const OMMeeting& meeting : answer->meetingsList()) {
        // Meetings are built anew even when one of the same id is cached elsewhere; the order is
        // that of the answer.
        result->meetings.push_back(Meeting::meetingWithProtocolMeeting(meeting, meetingFactory()));
    }
    return result;
}

std::shared_ptr<MeetingsLoadedResult> LoadMeetingDetailsHandler::handleOnSession(
    Session& session, const LoadMeetingDetailsRequest& request, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadDetailsForMeeting(wireId(request.meetingId)),
                                  OMResponseRoot::meetingDetailsLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<MeetingsLoadedResult>();
    if (auto cached = meetingRepository->meetingWithId(textOf(answer->meeting().meetingId()))) {
        // The lambda copies both shared pointers, which keeps the meeting and the answer alive
        // until the change has run. The copy must be taken before cached is moved into the result
        // below.
        postModelChange([cached, details = answer] {
            cached->updateDetailsWithProtocolMeeting(details->meeting());
        });
        result->meetings.push_back(std::move(cached));
    } else {
        result->meetings.push_back(
            Meeting::meetingWithProtocolMeeting(answer->meeting(), meetingFactory()));
    }
    return result;
}

std::int64_t ReadMeetingHandler::readTimestamp(const ReadMeetingRequest& request) {
    // The cast drops the fraction instead of rounding: a date 1.9996 seconds after the epoch gives
    // 1999, not 2000.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               request.readDate.time_since_epoch())
        .count();
}

void ReadMeetingHandler::handleOnSession(Session& session, const ReadMeetingRequest& request,
                                         platform::Error* error) {
    session.request(
        *RequestBuilder::readMeetingWithId(wireId(request.meetingId), readTimestamp(request)),
        error);
}

void SendMessageHandler::handleOnSession(Session& session, const SendMessageRequest& request,
                                         platform::Error* error) {
    session.request(*RequestBuilder::sendMessage(request.message, wireId(request.meetingId)),
                    error);
}

std::shared_ptr<Meeting> createMeetingKeepingHistory(RequestExecutor& executor,
                                                     const std::vector<std::string>& contactIds,
                                                     const std::vector<std::string>& contactEmails,
                                                     platform::Error* error) {
    auto creation = std::make_shared<CreateMeetingRequest>();
    creation->contactIds = contactIds;
    creation->contactEmails = contactEmails;
    creation->keepHistory = true;
    platform::Error failure;
    // Casting a null answer is harmless and gives null, so the failure can be tested afterwards.
    auto created =
        std::dynamic_pointer_cast<MeetingResult>(executor.dispatchBase(creation, &failure));
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
        return nullptr;
    }
    // Null without an error is possible here: the dispatch succeeded but its answer was of another
    // type or held no meeting. Callers must therefore not take an unset error as proof of a
    // meeting.
    return created ? created->meeting : nullptr;
}

// The created meeting is parked in a member for handleOnSession, so this step has to come first,
// and one handler object must not serve two requests at once.
void CreateScheduledHandler::before(const CreateScheduledRequest& request, platform::Error* error) {
    meeting = createMeetingKeepingHistory(*executor, request.contacts, request.emails, error);
}

void CreateScheduledHandler::handleOnSession(Session& session,
                                             const CreateScheduledRequest& request,
                                             platform::Error* error) {
    // The guests are passed again although the meeting was created with the same ones. When the
    // meeting is null or has no id, the last argument becomes an empty string and the conference
    // is still requested.
    session.request(
        *RequestBuilder::scheduleConferenceWithContacts(
            wireIdsFromTexts(request.contacts), request.emails, request.title, request.description,
            request.duration, request.recurrenceRule, request.startTime, "",
            wireId(meeting ? meeting->meetingId() : std::nullopt)),
        error);
}

void CancelScheduledConferenceHandler::handleOnSession(
    Session& session, const CancelScheduledConferenceRequest& request, platform::Error* error) {
    // The meet id goes out as the request holds it, without the GUID conversion used for meeting
    // ids.
    session.request(*RequestBuilder::cancelScheduledConferenceWithMeetId(request.meetId), error);
}
