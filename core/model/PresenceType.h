#pragma once

#include <cstdint>
#include <string>

// The user's presence as the client holds it (screens, business objects), and its
// conversions. The protocol numbers Busy and Away the other way round, so every
// value that crosses the wire goes through toPresenceStatus or toPresenceType.
class PresenceType {
  public:
    enum Value : std::int32_t {
        Offline = 0,
        Available = 1,
        Away = 2,
        Busy = 3,
        Hidden = 4,
    };

    PresenceType() = delete;

    // "Offline", "Available", "Away", "Busy", "Hidden"; any other value is "Offline".
    static std::string toString(std::int32_t presence);

    // Protocol status to client presence and back: 1 and 4 stay, 2 and 3 swap, and
    // anything else (0 included) becomes 0.
    static std::int32_t toPresenceType(std::int32_t presenceStatus);
    static std::int32_t toPresenceStatus(std::int32_t presence);

    // Where a presence sorts in a list of contacts: Available 0, Away 1, Busy 2, and
    // Offline, Hidden and any other value 3.
    static std::int32_t orderedForPresence(std::int32_t presence);

    // -1, 0 or 1 as a's sort position is before, the same as or after b's. Values of
    // one position compare equal (Offline and Hidden), so that sorts that use this
    // get a strict weak ordering.
    static int compare(std::int32_t a, std::int32_t b);
};
