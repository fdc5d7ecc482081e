/*
 * Converts presences between the client's and the protocol's numbers, names them and ranks them
 * for sorting. Each switch has a default branch, so an unknown number is treated as offline
 * instead of failing.
 */
#include "core/model/PresenceType.h"

std::string PresenceType::toString(std::int32_t presence) {
    switch (presence) {
        case Available:
            return "Available";
        case Away:
            return "Away";
        case Busy:
            return "Busy";
        case Hidden:
            return "Hidden";
        default:
            return "Offline";
    }
}

// Wire 2 takes the Away branch and gives 3, which is Busy; wire 3 takes the Busy branch and gives
// 2, Away. A new value that neither stays nor swaps in a pair would need a mapping of its own.
std::int32_t PresenceType::toPresenceType(std::int32_t presenceStatus) {
    // The mapping is its own inverse.
    return toPresenceStatus(presenceStatus);
}

std::int32_t PresenceType::toPresenceStatus(std::int32_t presence) {
    switch (presence) {
        case Available:
            return 1;
        case Away:
            return 3;
        case Busy:
            return 2;
        case Hidden:
            return 4;
        default:
            return 0;
    }
}

std::int32_t PresenceType::orderedForPresence(std::int32_t presence) {
    switch (presence) {
        case Available:
            return 0;
        case Away:
            return 1;
        case Busy:
            return 2;
        default:
            return 3;
    }
}

int PresenceType::compare(std::int32_t a, std::int32_t b) {
    const std::int32_t positionA = orderedForPresence(a);
    const std::int32_t positionB = orderedForPresence(b);
    if (positionA == positionB) {
        return 0;
    }
    return positionA > positionB ? 1 : -1;
}
