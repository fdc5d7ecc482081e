#pragma once

#include <cstdint>

// Told by the presence picker which row the user picked: a presence (1 to 4), log
// out (0), quit (6) or the separator (5).
class PresenceListDelegate {
  public:
    virtual ~PresenceListDelegate() = default;
    virtual void presenceListWantChangePresence(std::int32_t presence) = 0;
};
