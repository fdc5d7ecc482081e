#pragma once

#include "core/model/Event.h"
#include "core/model/ShortProfile.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

using MeetingAttributes = std::optional<std::map<std::string, std::string>>;

// One entry of a meeting: a chat message (its text under "msg") or a trace of a
// call made in the meeting. Made from the protocol's meeting events.
#define MEETING_EVENT_PROPERTIES(X)                                             \
    X(EventDate, date, Date)                                                    \
    X(OptionalGuid, meetingId, MeetingId)                                       \
    X(OptionalGuid, meetingEventId, MeetingEventId)                             \
    X(OptionalGuid, profileId, ProfileId) X(std::int32_t, eventType, EventType) \
        X(MeetingAttributes, attributes, Attributes)

class MeetingEvent : public KTBusinessObject {
    KT_BUSINESS_OBJECT(MeetingEvent, KTBusinessObject, MEETING_EVENT_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // The client types of the protocol's meeting events.
    static constexpr std::int32_t kLiveCall = 0;
    static constexpr std::int32_t kOwnChatMessage = 6;
    static constexpr std::int32_t kChatMessage = 7;

    // Fills `event`, a new object from the container, from the message.
    static std::shared_ptr<MeetingEvent> meetingEventWithProtocolEvent(
        const OMMeetingEvent& message, std::shared_ptr<MeetingEvent> event);
    // Sets every property from the message.
    void updateWithProtocolEvent(const OMMeetingEvent& message);
    // Key to value, a later key replacing an earlier one; none for an empty list.
    static MeetingAttributes paramsWithProtocolParams(
        const google::protobuf::RepeatedPtrField<OMParam>& params);
    // 1 and any value the table lacks give 0 (a live call); 11 gives 6, 12 gives 7...
    static std::int32_t eventTypeForProtocolEventType(std::int32_t protocolType);

    // Orders by date: negative, zero or positive.
    int compare(const MeetingEvent& other) const;

    // The text of the meetings list and the one of the chat view.
    std::string stringForEventType() const;
    std::string message() const;

  private:
    std::string attribute(const std::string& key) const;
};
