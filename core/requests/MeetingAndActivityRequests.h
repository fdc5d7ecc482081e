#pragma once

// Requests of meetings and their chat, the conference history, the feed events and
// the unread counters.

#include "core/requests/RequestRecord.h"
#include "toolkit/KTGUID.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ActivitiesLoadedResult;
struct BadgesLoadedResult;
struct EventsLoadedResult;
struct MeetingResult;
struct MeetingsLoadedResult;

// The user's meetings; a MeetingsLoadedResult.
OMBREL_REQUEST(LoadMeetingsRequest, TwoWay, MeetingsLoadedResult){};

// One meeting with its details; a MeetingsLoadedResult with that one meeting.
OMBREL_REQUEST(LoadMeetingDetailsRequest, TwoWay, MeetingsLoadedResult) {
    std::optional<KTGUID> meetingId;
};

// Creates a meeting with members and e-mail guests; a MeetingResult.
OMBREL_REQUEST(CreateMeetingRequest, TwoWay, MeetingResult) {
    std::vector<std::string> contactIds;
    std::vector<std::string> contactEmails;
    bool keepHistory = false;
};

// Marks a meeting as read up to a time.
OMBREL_REQUEST(ReadMeetingRequest, OneWay) {
    std::optional<KTGUID> meetingId;
    std::chrono::system_clock::time_point readDate{};
};

// Posts a chat message to a meeting.
OMBREL_REQUEST(SendMessageRequest, OneWay) {
    std::optional<KTGUID> meetingId;
    std::string message;
};

// The conference history; an ActivitiesLoadedResult.
OMBREL_REQUEST(LoadActivitiesRequest, TwoWay, ActivitiesLoadedResult){};

// Clears the conference history up to the newest activity.
OMBREL_REQUEST(ClearActivitiesRequest, OneWay){};

// The feed events after an event; an EventsLoadedResult.
OMBREL_REQUEST(LoadEventsRequest, TwoWay, EventsLoadedResult) {
    std::optional<KTGUID> lastEventId;
};

// Clears the events of one badge type up to the newest event.
OMBREL_REQUEST(ClearEventsRequest, OneWay) {
    std::int32_t badgeType = 0;
};

// The unread counter of a badge type; a BadgesLoadedResult.
OMBREL_REQUEST(LoadBadgesRequest, TwoWay, BadgesLoadedResult) {
    std::int32_t type = 0;
};
