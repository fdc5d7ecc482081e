/*
 * Fills and updates a meeting from protocol messages and answers what the meetings list asks of
 * it: its name, order and unread state. A new meeting and both batch updates share
 * applyInformations for participants, read date and conference. Loaded events are sorted by date,
 * whereas a single pushed event is changed in place or appended. lastEvent takes the end of the
 * list, and the meeting order and the unread state follow from it.
 */
#include "core/model/Meeting.h"

#include <algorithm>

namespace {

template <typename T>
std::shared_ptr<T> made(const platform::di::Factory<T>& factory) {
    // An injected factory takes precedence; without one a default-constructed object is used.
    return factory ? factory() : std::make_shared<T>();
}

}  // namespace

std::shared_ptr<Meeting> Meeting::meetingWithProtocolMeeting(const OMMeeting& message,
                                                             std::shared_ptr<Meeting> meeting) {
    meeting->setMeetingId(guidFromWire(message.meetingId()));
    meeting->setMeetingEventsList(meeting->eventsListWithProtoList(message.meetingEventsList()));
    // Counts the list just set, so it has to come after setMeetingEventsList.
    meeting->setHasLoadedDetails(meeting->meetingEventsList().size() > 1);
    meeting->applyInformations(message);
    return meeting;
}

MeetingEventList Meeting::eventsListWithProtoList(
    const google::protobuf::RepeatedPtrField<OMMeetingEvent>& events) {
    MeetingEventList list;
    for (const OMMeetingEvent& event : events) {
        list.push_back(MeetingEvent::meetingEventWithProtocolEvent(event, made(eventFactory)));
    }
    // Stable, so events of the same date keep the order they have in the message.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& left, const auto& right) { return left->compare(*right) < 0; });
    return list;
}

ParticipantList Meeting::participantsListWithProtoList(
    const google::protobuf::RepeatedPtrField<OMShortProfile>& participants) {
    ParticipantList list;
    for (const OMShortProfile& participant : participants) {
        list.push_back(ShortProfile::shortProfileFromProtocolShortProfile(
            participant, made(shortProfileFactory)));
    }
    return list;
}

void Meeting::applyInformations(const OMMeeting& message) {
    setParticipantsList(participantsListWithProtoList(message.participantsList()));
    setLastReadDate(Event::dateFromMilliseconds(message.readTimestamp()));
    // A message without a conference clears the one held, so an update does not leave an old
    // conference in place.
    setConferenceInfo(
        message.hasConferenceInfo() && conferenceInfoReader
            ? conferenceInfoReader->conferenceInfoFromProtocol(message.conferenceInfo())
            : nullptr);
}

void Meeting::updateInformationsWithProtocolMeeting(const OMMeeting& message) {
    // The batch encloses all the setters; each beginUpdate needs its commitUpdate at the end.
    beginUpdate();
    applyInformations(message);
    commitUpdate();
}

void Meeting::updateDetailsWithProtocolMeeting(const OMMeeting& message) {
    beginUpdate();
    setMeetingEventsList(eventsListWithProtoList(message.meetingEventsList()));
    applyInformations(message);
    // Set whatever the number of events: a full load of a meeting with a single event counts as
    // loaded too, unlike in meetingWithProtocolMeeting.
    setHasLoadedDetails(true);
    commitUpdate();
}

void Meeting::updateWithProtocolMeetingEvent(const OMMeetingEvent& message) {
    const OptionalGuid id = guidFromWire(message.meetingEventId());
    // An event without a usable id matches nothing, so it is appended each time it arrives.
    if (auto event = id ? eventWithId(id->string()) : nullptr) {
        event->updateWithProtocolEvent(message);
        return;
    }
    // Works on a copy and sets it back, so that the addition goes through the property's setter.
    MeetingEventList list = meetingEventsList();
    list.push_back(MeetingEvent::meetingEventWithProtocolEvent(message, made(eventFactory)));
    setMeetingEventsList(std::move(list));
}

std::shared_ptr<MeetingEvent> Meeting::eventWithId(const std::string& eventId) const {
    for (const auto& event : meetingEventsList()) {
        if (event->meetingEventId() && event->meetingEventId()->string() == eventId) {
            return event;
        }
    }
    return nullptr;
}

EventDate Meeting::lastEventDate() const {
    auto last = lastEvent();
    return last ? last->date() : EventDate{};
}

int Meeting::compare(const Meeting& other) const {
    const EventDate mine = lastEventDate();
    const EventDate theirs = other.lastEventDate();
    // The meeting with the older last event comes first; a list with the newest on top has to
    // reverse this.
    if (mine < theirs) {
        return -1;
    }
    return mine > theirs ? 1 : 0;
}

AttributedText Meeting::displayedName() const {
    AttributedText name;
    const ParticipantList& participants = participantsList();
    for (std::size_t at = 0; at < participants.size(); ++at) {
        const ShortProfile& participant = *participants[at];
        // Both names are needed, otherwise the nickname stands alone. Ada Lovelace followed by a
        // participant with only the nickname bob gives four runs: "Ada", " Lovelace", ", " and
        // "bob".
        if (!participant.firstName().empty() && !participant.lastName().empty()) {
            name.runs.push_back({participant.firstName(), kFirstNameFont, kNameFontSize});
            name.runs.push_back({" " + participant.lastName(), kLastNameFont, kNameFontSize});
        } else {
            name.runs.push_back({participant.nickName(), std::nullopt, std::nullopt});
        }
        if (at + 1 < participants.size()) {
            name.runs.push_back({", ", std::nullopt, std::nullopt});
        }
    }
    return name;
}

std::shared_ptr<MeetingEvent> Meeting::lastEvent() const {
    const MeetingEventList& events = meetingEventsList();
    return events.empty() ? nullptr : events.back();
}

bool Meeting::hasUnreadEvents() const {
    auto last = lastEvent();
    // Strictly older: a read date equal to the last event's date counts as read.
    return last && lastReadDate() < last->date();
}

KTIdentifierValue Meeting::identifier() {
    // Runs once, even when there is no id yet, so the meeting id must be set before the first
    // call.
    std::call_once(identifierOnce_, [this] {
        if (meetingId()) {
            setIdentifier(meetingId()->string());
        }
    });
    return KTBusinessObject::identifier();
}
