/*
 * Keeps one flat list of links between two users, each pending or accepted. An invitation adds a
 * pending link, the guest's acceptance sets its flag, a refusal removes it, and leaving removes
 * the user's links in either state. Two users share at most one link, whichever of them invited.
 */
#include "server/ConferenceWhispers.h"

#include <algorithm>

namespace ombrel::server {

bool ConferenceWhispers::invite(const std::string& inviterId, const std::string& guestId) {
    const bool linked = std::any_of(links_.begin(), links_.end(), [&](const Link& link) {
        // Both directions count: once A has invited B, B's own invitation to A returns false, and
        // B has to accept instead.
        return (link.inviterId == inviterId && link.guestId == guestId) ||
               (link.inviterId == guestId && link.guestId == inviterId);
    });
    if (linked || inviterId == guestId) {
        return false;
    }
    links_.push_back(Link{inviterId, guestId, false});
    return true;
}

std::vector<ConferenceWhispers::Link>::iterator ConferenceWhispers::pendingOf(
    const std::string& guestId, const std::string& inviterId) {
    return std::find_if(links_.begin(), links_.end(), [&](const Link& link) {
        // An accepted link is not found here, so decline() cannot end a whisper under way.
        return !link.accepted && link.inviterId == inviterId && link.guestId == guestId;
    });
}

bool ConferenceWhispers::accept(const std::string& guestId, const std::string& inviterId) {
    auto found = pendingOf(guestId, inviterId);
    if (found == links_.end()) {
        return false;
    }
    found->accepted = true;
    return true;
}

bool ConferenceWhispers::decline(const std::string& guestId, const std::string& inviterId) {
    auto found = pendingOf(guestId, inviterId);
    if (found == links_.end()) {
        return false;
    }
    links_.erase(found);
    return true;
}

std::vector<std::string> ConferenceWhispers::leave(const std::string& userId) {
    std::vector<std::string> others;
    // The predicate collects while it erases. With one link per pair, nobody is listed twice.
    std::erase_if(links_, [&](const Link& link) {
        if (link.inviterId == userId) {
            others.push_back(link.guestId);
            return true;
        }
        if (link.guestId == userId) {
            others.push_back(link.inviterId);
            return true;
        }
        return false;
    });
    return others;
}

}  // namespace ombrel::server
