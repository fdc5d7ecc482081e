/*
 * Passes loaded meetings to the base cache as plain objects and casts them back on look-up, where
 * another type gives null.
 */
#include "core/repositories/MeetingRepository.h"

#include "core/model/Meeting.h"

KTCacheConnector::Objects MeetingRepository::objectsOfResult(
    const MeetingsLoadedResult& result) const {
    return Objects(result.meetings.begin(), result.meetings.end());
}

std::shared_ptr<Meeting> MeetingRepository::meetingWithId(const std::string& identifier) {
    return std::dynamic_pointer_cast<Meeting>(objectWithId(identifier));
}
