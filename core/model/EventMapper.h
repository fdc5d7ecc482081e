#pragma once

#include "core/model/Event.h"
#include "envelope/ClientCommon.pb.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Turns the server's feed events (a type, a time and key-value parameters) into
// Events with their texts. Each "%@" of a text is filled with its parameter in one
// pass: a value that itself holds "%@" or "%" is copied as it stands, and no
// format is ever built from server text. A missing parameter fills its place with
// an empty text.
class EventMapper {
  public:
    using Params = std::map<std::string, std::string>;

    EventMapper() = delete;

    // Protocol types 1..11 to the client's 9, 10, 12, 8, 6, 5, 7, 13, 14, 15, 11;
    // anything else -1.
    static std::int32_t typeWithProtocolType(std::int32_t protocolType);
    // Key to value, a later key replacing an earlier one; none for an empty list.
    static std::optional<Params> paramsWithProtocolParams(const std::vector<OMParam>& params);

    // None for a type outside 0..15 (and the subtitle of type 8).
    static OptionalText titleForEventType(std::int32_t type, const std::optional<Params>& params);
    static OptionalText subtitleForEventType(std::int32_t type,
                                             const std::optional<Params>& params);
    // The upper-case id the event is about for types 5..12 (none when the parameter
    // is missing), empty for the other types of 0..15, none otherwise.
    static OptionalText associatedIdForEventType(std::int32_t type,
                                                 const std::optional<Params>& params);

    // Fills `event`, a new object from the container.
    static std::shared_ptr<Event> eventWithProtocolEvent(const OMEvent& message,
                                                         std::shared_ptr<Event> event);
    // Type, texts, date and identifier in one update; the associated id stays.
    static void updateEvent(Event& event, const OMEvent& message);
    // A local entry of `type`, with the texts of its type.
    static std::shared_ptr<Event> eventWithType(std::int32_t type, std::shared_ptr<Event> event);
    static std::vector<std::shared_ptr<Event>> startupItems();
};
