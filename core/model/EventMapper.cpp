/*
 * Keeps one table row per client event type and makes the feed's texts from it. For a server
 * event, typeWithProtocolType picks the row and paramsWithProtocolParams gathers the values; fill
 * then puts the values into the row's formats. Local events use the same rows without parameters.
 * A row's position is its type number, so moving or inserting a row changes the meaning of the
 * types after it.
 */
#include "core/model/EventMapper.h"

#include "core/model/ShortProfile.h"

#include <array>
#include <cctype>

namespace {

// One text of the feed: a format whose "%@" places take the named parameters in
// order.
struct Text {
    Text(const char* format, std::vector<const char*> params = {})
        : format(format), params(std::move(params)) {}

    const char* format;  // none: the type has no such text
    std::vector<const char*> params;
};

struct EventTexts {
    Text title;
    Text subtitle;
    const char* associatedKey;  // none: the associated id is empty
};

// These must match the parameter keys of the message exactly, letter case included, because
// paramValue looks them up in a plain map.
constexpr const char* kFirstName = "FirstName";
constexpr const char* kLastName = "LastName";

// By client type, 0..15.
const std::array<EventTexts, 16>& eventTexts() {
    // Built once on first use and kept from then on, which lets textsOf hand out pointers into it.
    static const std::array<EventTexts, 16> texts = {{
        {{""}, {""}, nullptr},
        {{"Start a Call"}, {"Select contacts to start a call"}, nullptr},
        {{"Schedule a Call"}, {"Schedule a future conference call"}, nullptr},
        {{"Send a message"}, {"Chat with your contacts"}, nullptr},
        {{"Update your Profile"}, {"Add a picture, your company info, etc."}, nullptr},
        {{"%@ %@", {kFirstName, kLastName}},
         {"Missed Call from %@ %@", {kFirstName, kLastName}},
         "ConferenceId"},
        {{"%@ %@ + %@ attendees", {kFirstName, kLastName, "NbAttendees"}},
         {"Live Call"},
         "ConferenceId"},
        {{"%@ %@ + %@ attendees", {kFirstName, kLastName, "NbAttendees"}},
         {"Scheduled Call"},
         "MeetId"},
        {{"%@ %@ joined Ombrel", {kFirstName, kLastName}}, {nullptr}, "ContactId"},
        {{"You have a new invitation"},
         {"%@ %@ wants to connect", {kFirstName, kLastName}},
         "ContactId"},
        {{"%@ %@", {kFirstName, kLastName}}, {"Invitation sent"}, "ContactId"},
        {{"%@", {kLastName}}, {"Invitation sent"}, "ContactId"},
        {{"Invitation Accepted"},
         {"%@ %@ accepted your invitation", {kFirstName, kLastName}},
         "ContactId"},
        {{"Upcoming Calls"}, {"You have %@ upcoming calls.", {"NbScheduledConference"}}, nullptr},
        {{"Suggested Contacts"},
         {"%@ contacts have joined Ombrel", {"NbSuggestedContacts"}},
         nullptr},
        {{"%@ %@", {kFirstName, kLastName}}, {"%@ Missed Calls", {"NbMissedConference"}}, nullptr},
    }};
    return texts;
}

const EventTexts* textsOf(std::int32_t type) {
    // The negative test must precede the cast to size_t: -1, the result for an unknown protocol
    // type, would otherwise become a huge index.
    if (type < 0 || type >= static_cast<std::int32_t>(eventTexts().size())) {
        return nullptr;
    }
    return &eventTexts()[static_cast<std::size_t>(type)];
}

std::string paramValue(const std::optional<EventMapper::Params>& params, const char* key) {
    if (!params) {
        return {};
    }
    auto found = params->find(key);
    // An absent key reads as an empty text. With FirstName "Ann" and no LastName, "%@ %@" becomes
    // "Ann " with the space kept.
    return found == params->end() ? std::string() : found->second;
}

// One pass over the format: the values are copied, never read as formats.
OptionalText fill(const Text& text, const std::optional<EventMapper::Params>& params) {
    // A null format means no text at all, while an empty format gives an empty text: the subtitle
    // of type 8 is none, the title of type 0 is "".
    if (!text.format) {
        return std::nullopt;
    }
    const std::string format = text.format;
    std::string filled;
    std::size_t next = 0;
    for (std::size_t at = 0; at < format.size(); ++at) {
        // Only the format is scanned, not the text being built. With "Ann", "Lee" and "3", "%@ %@
        // + %@ attendees" becomes "Ann Lee + 3 attendees". At the last character compare sees one
        // character only, so a lone "%" there is copied.
        if (format.compare(at, 2, "%@") == 0) {
            // A place with no parameter left in the row's list disappears from the text instead of
            // reading past the list.
            if (next < text.params.size()) {
                filled += paramValue(params, text.params[next]);
            }
            ++next;
            // Steps onto the "@"; the loop's own increment then moves past it.
            ++at;
        } else {
            filled += format[at];
        }
    }
    return filled;
}

std::string upperCase(std::string text) {
    for (char& c : text) {
        // std::toupper is defined only for unsigned char values and EOF, so a negative char has to
        // be converted first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::vector<OMParam> paramsOf(const OMEvent& message) {
    return std::vector<OMParam>(message.paramsList().begin(), message.paramsList().end());
}

}  // namespace

std::int32_t EventMapper::typeWithProtocolType(std::int32_t protocolType) {
    // Indexed by the protocol type minus one: protocol type 5 reads entry 4, which is 6, the "Live
    // Call" row. Each value here must be a valid row of the text table.
    static constexpr std::array<std::int32_t, 11> kTypes = {9, 10, 12, 8, 6, 5, 7, 13, 14, 15, 11};
    if (protocolType < 1 || protocolType > static_cast<std::int32_t>(kTypes.size())) {
        return -1;
    }
    return kTypes[static_cast<std::size_t>(protocolType - 1)];
}

std::optional<EventMapper::Params> EventMapper::paramsWithProtocolParams(
    const std::vector<OMParam>& params) {
    if (params.empty()) {
        return std::nullopt;
    }
    Params byKey;
    for (const OMParam& param : params) {
        byKey[param.key()] = param.value();
    }
    return byKey;
}

OptionalText EventMapper::titleForEventType(std::int32_t type,
                                            const std::optional<Params>& params) {
    const EventTexts* texts = textsOf(type);
    return texts ? fill(texts->title, params) : std::nullopt;
}

OptionalText EventMapper::subtitleForEventType(std::int32_t type,
                                               const std::optional<Params>& params) {
    const EventTexts* texts = textsOf(type);
    return texts ? fill(texts->subtitle, params) : std::nullopt;
}

OptionalText EventMapper::associatedIdForEventType(std::int32_t type,
                                                   const std::optional<Params>& params) {
    const EventTexts* texts = textsOf(type);
    if (!texts) {
        return std::nullopt;
    }
    if (!texts->associatedKey) {
        return std::string();
    }
    // A missing key gives none rather than an empty text, which keeps it apart from the types that
    // have no associated id. The test also ensures that at() below does not throw.
    if (!params || !params->contains(texts->associatedKey)) {
        return std::nullopt;
    }
    return upperCase(params->at(texts->associatedKey));
}

std::shared_ptr<Event> EventMapper::eventWithProtocolEvent(const OMEvent& message,
                                                           std::shared_ptr<Event> event) {
    const std::int32_t type = typeWithProtocolType(message.type());
    const std::optional<Params> params = paramsWithProtocolParams(paramsOf(message));
    event->setType(type);
    event->setTitle(titleForEventType(type, params));
    event->setSubtitle(subtitleForEventType(type, params));
    event->setDate(Event::dateFromMilliseconds(message.timestamp()));
    // When guidFromWire gives no id, the event keeps the identifier it already has.
    if (OptionalGuid id = guidFromWire(message.id())) {
        event->setIdentifier(id->string());
    }
    event->setAssociatedId(associatedIdForEventType(type, params));
    return event;
}

void EventMapper::updateEvent(Event& event, const OMEvent& message) {
    const std::int32_t type = typeWithProtocolType(message.type());
    const std::optional<Params> params = paramsWithProtocolParams(paramsOf(message));
    // The setters up to commitUpdate form one update, so an early return between the two calls
    // would leave it open. Type and parameters are worked out before it begins.
    event.beginUpdate();
    event.setType(type);
    event.setTitle(titleForEventType(type, params));
    event.setSubtitle(subtitleForEventType(type, params));
    event.setDate(Event::dateFromMilliseconds(message.timestamp()));
    if (OptionalGuid id = guidFromWire(message.id())) {
        event.setIdentifier(id->string());
    }
    event.commitUpdate();
}

std::shared_ptr<Event> EventMapper::eventWithType(std::int32_t type, std::shared_ptr<Event> event) {
    event->setType(type);
    // Without parameters the places of a format stay empty, so this suits types 1 to 4, whose
    // texts have none; type 5 would get a title of a single space.
    event->setTitle(titleForEventType(type, std::nullopt));
    event->setSubtitle(subtitleForEventType(type, std::nullopt));
    event->setAssociatedId(associatedIdForEventType(type, std::nullopt));
    return event;
}

std::vector<std::shared_ptr<Event>> EventMapper::startupItems() {
    // Type 4 is the "Update your Profile" row. Each call makes a new event.
    return {eventWithType(4, std::make_shared<Event>())};
}
