#pragma once

// Results of meetings, the conference history, the feed events and the unread
// counters.

#include "core/requests/ResultValue.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Activity;
class Badge;
class Event;
class Meeting;

// The meeting just created.
OMBREL_RESULT(MeetingResult) {
    std::shared_ptr<Meeting> meeting;
};

// The user's meetings, or the one meeting whose details were loaded.
OMBREL_RESULT(MeetingsLoadedResult) {
    std::vector<std::shared_ptr<Meeting>> meetings;
};

// No path of the client makes one.
OMBREL_RESULT(MeetingDetailsLoadedResult){};

// The conference history: the live, the ended and the scheduled activities, each
// list under its key.
OMBREL_RESULT(ActivitiesLoadedResult) {
    static std::string activeKey() {
        return "active_key";
    }
    static std::string endedKey() {
        return "ended_key";
    }
    static std::string scheduledKey() {
        return "scheduled_key";
    }

    // "Count of loaded activities " and the number of lists.
    std::string description() const override;

    std::map<std::string, std::vector<std::shared_ptr<Activity>>> activities;
};

// The feed events, in the server's order.
OMBREL_RESULT(EventsLoadedResult) {
    // A fixed text: the events are not described.
    std::string description() const override;

    std::vector<std::shared_ptr<Event>> events;
};

// One badge per unread counter of the answer, in order.
OMBREL_RESULT(BadgesLoadedResult) {
    std::vector<std::shared_ptr<Badge>> badges;
};
