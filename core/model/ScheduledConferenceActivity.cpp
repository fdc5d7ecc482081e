/*
 * Turns protocol messages for planned meetings into activities with their invitees. Whether a live
 * conference id is present decides the date an activity reports, so the id is stored even when its
 * text cannot be read.
 */
#include "core/model/ScheduledConferenceActivity.h"

const KTClassInfo& ScheduledMeetParticipant::classInfo() {
    static const KTClassInfo info("ScheduledMeetParticipant", &KTBusinessObject::classInfo(),
                                  {"profile", "email"});
    return info;
}

std::shared_ptr<ScheduledMeetParticipant>
ScheduledMeetParticipant::scheduledMeetParticipantFromProtocol(
    const OMScheduledMeetParticipant& message,
    std::shared_ptr<ScheduledMeetParticipant> participant, std::shared_ptr<ShortProfile> profile) {
    // Without a profile in the message the object passed in is dropped and the participant is
    // known by its address alone.
    if (message.hasProfile()) {
        participant->setProfile(
            ShortProfile::shortProfileFromProtocolShortProfile(message.profile(), profile));
    }
    participant->setEmail(message.mail());
    return participant;
}

const KTClassInfo& ScheduledConferenceActivity::classInfo() {
    static const KTClassInfo info(
        "ScheduledConferenceActivity", &BaseConferenceActivity::classInfo(),
        {"meetId", "participants", "nextOccurenceDate", "liveConferenceId", "recurrenceString"});
    return info;
}

std::shared_ptr<ScheduledConferenceActivity>
ScheduledConferenceActivity::scheduledConferencefromProtocol(
    const OMScheduledConferenceActivity& message,
    std::shared_ptr<ScheduledConferenceActivity> activity) {
    activity->setMeetId(message.meetId());
    ScheduledMeetParticipants participants;
    for (const OMScheduledMeetParticipant& participant : message.participantsList()) {
        // Each invitee needs its own new profile, because the factory fills the object in place; a
        // shared one would end up showing the last invitee everywhere.
        participants.push_back(ScheduledMeetParticipant::scheduledMeetParticipantFromProtocol(
            participant, std::make_shared<ScheduledMeetParticipant>(),
            activity->newShortProfile()));
    }
    activity->setParticipants(std::move(participants));
    const ActivityDate next = dateFromProtocolMilliseconds(message.nextOccurrenceTimestamp());
    activity->setNextOccurenceDate(next);
    activity->setDate(next);
    activity->setRecurrenceString(message.recurrenceString());
    // An empty field leaves the optional unset, which means that no conference runs.
    if (!message.liveConferenceId().empty()) {
        // The server's id as it names it; a field too short for a GUID still says
        // that a conference runs.
        const auto id = KTGUID::guidWithData(message.liveConferenceId());
        // date() tests only whether the optional has a value, so an empty string here still gives
        // the current time.
        activity->setLiveConferenceId(id ? id->string() : std::string());
    }
    activity->setConferenceInfo(activity->newConferenceInfo(message.conferenceInfo()));
    return activity;
}

// The clock is read on each call, so two calls during a running conference can return different
// times; read it once where a stable value is needed.
ActivityDate ScheduledConferenceActivity::date() const {
    return liveConferenceId_ ? std::chrono::system_clock::now() : nextOccurenceDate_;
}
