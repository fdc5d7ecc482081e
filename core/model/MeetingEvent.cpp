/*
 * Fills a meeting event from its protocol message and gives the texts shown for it. The protocol's
 * type is first mapped to a client type, and that number is then the index into kTexts.
 * stringForEventType takes the list text and message() the chat text, and both turn to the "msg"
 * attribute for chat messages.
 */
#include "core/model/MeetingEvent.h"

namespace {

// The texts of a client type: the meetings list's and the chat view's. A chat
// message shows its "msg" attribute in both.
struct EventTexts {
    // Null means that the text comes from the "msg" attribute; an empty string is shown as it is.
    const char* listText;
    const char* chatText;
};

// The position is the client type, so entries must stay in step with
// eventTypeForProtocolEventType. Protocol type 5, for example, becomes 4, whose texts are "Missed
// call".
constexpr EventTexts kTexts[] = {
    {"Join your live call", ""},
    {"--", ""},
    {"--", ""},
    {"You were in a call", "You were in call"},
    {"Missed call", "Missed call"},
    {"Call, no answer", "Call, no answer"},
    {nullptr, nullptr},  // 6, own chat message
    {nullptr, nullptr},  // 7, chat message
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
    {"", ""},
};

}  // namespace

std::shared_ptr<MeetingEvent> MeetingEvent::meetingEventWithProtocolEvent(
    const OMMeetingEvent& message, std::shared_ptr<MeetingEvent> event) {
    event->updateWithProtocolEvent(message);
    return event;
}

// Overwrites every field set here, so an update without attributes drops the earlier ones.
void MeetingEvent::updateWithProtocolEvent(const OMMeetingEvent& message) {
    setMeetingEventId(guidFromWire(message.meetingEventId()));
    setMeetingId(guidFromWire(message.meetingId()));
    setProfileId(guidFromWire(message.profileId()));
    setEventType(eventTypeForProtocolEventType(message.meetingType()));
    setAttributes(paramsWithProtocolParams(message.attributesList()));
    setDate(Event::dateFromMilliseconds(message.timestamp()));
}

MeetingAttributes MeetingEvent::paramsWithProtocolParams(
    const google::protobuf::RepeatedPtrField<OMParam>& params) {
    if (params.empty()) {
        // No parameters give an absent map rather than an empty one; attribute() checks for that
        // before it searches.
        return std::nullopt;
    }
    std::map<std::string, std::string> attributes;
    for (const OMParam& param : params) {
        // When a key occurs twice, the last value wins.
        attributes[param.key()] = param.value();
    }
    return attributes;
}

std::int32_t MeetingEvent::eventTypeForProtocolEventType(std::int32_t protocolType) {
    switch (protocolType) {
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        case 5:
            return 4;
        case 6:
            return 5;
        case 11:
            return kOwnChatMessage;
        case 12:
            return kChatMessage;
        case 101:
            return 8;
        case 21:
            return 9;
        case 9:
            return 10;
        case 7:
            return 11;
        case 8:
            return 12;
        // Unknown protocol types also end here and read as a live call.
        default:
            return kLiveCall;
    }
}

int MeetingEvent::compare(const MeetingEvent& other) const {
    if (date() < other.date()) {
        return -1;
    }
    return date() > other.date() ? 1 : 0;
}

// An absent map, a missing key and an empty value all give the same empty string.
std::string MeetingEvent::attribute(const std::string& key) const {
    if (!attributes()) {
        return {};
    }
    auto found = attributes()->find(key);
    return found == attributes()->end() ? std::string() : found->second;
}

std::string MeetingEvent::stringForEventType() const {
    // Keeps the index inside the table: a negative type, or one of 13 and above, gives "Error".
    if (eventType() < 0 || eventType() >= static_cast<std::int32_t>(std::size(kTexts))) {
        return "Error";
    }
    const EventTexts& texts = kTexts[eventType()];
    return texts.listText ? texts.listText : attribute("msg");
}

std::string MeetingEvent::message() const {
    if (eventType() < 0 || eventType() >= static_cast<std::int32_t>(std::size(kTexts))) {
        return "Error";
    }
    const EventTexts& texts = kTexts[eventType()];
    // Differs from the list text for some types: type 0 reads "Join your live call" in the list
    // and is empty in the chat.
    return texts.chatText ? texts.chatText : attribute("msg");
}
