/*
 * Turns one entry of the conference history into an activity and gives its status, end time and
 * participants in the forms callers read. The profiles and the conference info are made through
 * the very activity being filled, so the caller must pass a ready, non-null object.
 */
#include "core/model/EndedConferenceActivity.h"

const KTClassInfo& EndedConferenceActivity::classInfo() {
    static const KTClassInfo info("EndedConferenceActivity", &BaseConferenceActivity::classInfo(),
                                  {"status", "duration"});
    return info;
}

std::shared_ptr<EndedConferenceActivity> EndedConferenceActivity::endedConferencefromProtocol(
    const OMEndedConferenceActivity& message, std::shared_ptr<EndedConferenceActivity> activity) {
    activity->setDate(dateFromProtocolMilliseconds(message.timestamp()));
    activity->setDuration(message.duration());
    ShortProfiles contacts;
    for (const OMShortProfile& participant : message.participantsList()) {
        contacts.push_back(ShortProfile::shortProfileFromProtocolShortProfile(
            participant, activity->newShortProfile()));
    }
    // The list is built aside and set once, so the contacts are replaced in a single step.
    activity->setContacts(std::move(contacts));
    activity->setStatus(fromProtocolStatus(message.status()));
    activity->setConferenceInfo(activity->newConferenceInfo(message.conferenceInfo()));
    return activity;
}

std::int32_t EndedConferenceActivity::fromProtocolStatus(std::int32_t status) {
    switch (status) {
        case EndedConferenceStatus::kAttended:
        case EndedConferenceStatus::kMissed:
        case EndedConferenceStatus::kCancelled:
            return status;
        default:
            // A status of 7 from the server becomes 0 here and then reads "Attended".
            return EndedConferenceStatus::kAttended;
    }
}

std::string EndedConferenceActivity::statusString() const {
    return statusString(status_);
}

std::string EndedConferenceActivity::statusString(std::int32_t status) {
    switch (status) {
        case EndedConferenceStatus::kAttended:
            return "Attended";
        case EndedConferenceStatus::kCancelled:
            return "Cancelled";
        // kMissed has no case of its own; it lands here with values such as 7 that setStatus
        // accepts unmapped.
        default:
            return "Missed";
    }
}

ActivityDate EndedConferenceActivity::dateWithDuration() const {
    // The date is the start: 10:00:00 with a duration of 90 gives 10:01:30.
    return date() + std::chrono::seconds(duration_);
}

std::vector<std::string> EndedConferenceActivity::userIds() const {
    std::vector<std::string> ids;
    for (const auto& contact : contacts()) {
        // Null contacts and contacts without a user id are skipped, so positions need not match
        // those in contacts().
        if (contact && contact->userId()) {
            ids.push_back(contact->userId()->string());
        }
    }
    return ids;
}
