/*
 * Words two result texts from the activity map's key count and a constant.
 */
#include "core/requests/MeetingAndActivityResults.h"

std::string ActivitiesLoadedResult::description() const {
    return "Count of loaded activities " + std::to_string(activities.size());
}

std::string EventsLoadedResult::description() const {
    return "EventsLoadedResult TODO";
}
