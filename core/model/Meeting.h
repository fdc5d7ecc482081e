#pragma once

#include "core/model/AttributedText.h"
#include "core/model/Event.h"
#include "core/model/MeetingEvent.h"
#include "core/model/ShortProfile.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTBusinessObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ConferenceInfo;

using MeetingEventList = std::vector<std::shared_ptr<MeetingEvent>>;
using ParticipantList = std::vector<std::shared_ptr<ShortProfile>>;
using ConferenceInfoHandle = std::shared_ptr<ConferenceInfo>;

// A persistent group conversation: its participants, its events oldest first (as
// loaded; later pushes append), its own conference while one is live, and the time
// up to which the user has read it. Filed under the text of its id.
#define MEETING_PROPERTIES(X)                                 \
    X(OptionalGuid, meetingId, MeetingId)                     \
    X(MeetingEventList, meetingEventsList, MeetingEventsList) \
    X(ParticipantList, participantsList, ParticipantsList)    \
    X(ConferenceInfoHandle, conferenceInfo, ConferenceInfo)   \
    X(EventDate, lastReadDate, LastReadDate) X(bool, hasLoadedDetails, HasLoadedDetails)

class Meeting : public KTBusinessObject {
    KT_BUSINESS_OBJECT(Meeting, KTBusinessObject, MEETING_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static void declareInjections(platform::di::Injections<Meeting>& in) {
        in.factory("eventFactory", &Meeting::eventFactory);
        in.factory("shortProfileFactory", &Meeting::shortProfileFactory);
    }

    // The fonts of a participant's first and last name in the meetings list.
    static constexpr const char* kFirstNameFont = "Lato-Bold";
    static constexpr const char* kLastNameFont = "Lato-Regular";
    static constexpr double kNameFontSize = 14;

    // Fills `meeting`, a new object from the container, from the message. Its
    // details count as loaded when the message has more than one event (a summary
    // carries the last one alone).
    static std::shared_ptr<Meeting> meetingWithProtocolMeeting(const OMMeeting& message,
                                                               std::shared_ptr<Meeting> meeting);

    // The message's events, as new events sorted by date.
    MeetingEventList eventsListWithProtoList(
        const google::protobuf::RepeatedPtrField<OMMeetingEvent>& events);
    ParticipantList participantsListWithProtoList(
        const google::protobuf::RepeatedPtrField<OMShortProfile>& participants);

    // Participants, read date and conference, in one batch; the events stay.
    void updateInformationsWithProtocolMeeting(const OMMeeting& message);
    // The same with the events, and the details then count as loaded.
    void updateDetailsWithProtocolMeeting(const OMMeeting& message);
    // Updates the event of the message's id in place, or appends a new one (the
    // list is not sorted again).
    void updateWithProtocolMeetingEvent(const OMMeetingEvent& message);

    // The event of that id text; none when absent.
    std::shared_ptr<MeetingEvent> eventWithId(const std::string& eventId) const;
    // Orders by the dates of the last events; a meeting without events counts as
    // dated 0, on either side, so that the order is the same both ways.
    int compare(const Meeting& other) const;

    // The participants' names for the meetings list, made anew at each call.
    AttributedText displayedName() const;
    std::shared_ptr<MeetingEvent> lastEvent() const;
    // Whether the last event is newer than the read date; never without events.
    bool hasUnreadEvents() const;

    KTIdentifierValue identifier() override;
    std::vector<std::string> excludedKeyPathForUpdate() const override {
        return {"eventFactory", "shortProfileFactory"};
    }

    platform::di::Factory<MeetingEvent> eventFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;

  private:
    void applyInformations(const OMMeeting& message);
    EventDate lastEventDate() const;

    std::once_flag identifierOnce_;
};
