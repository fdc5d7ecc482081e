/*
 * Builds the notification text and its kind. Args of another type, a missing name and an empty
 * name share the nameless text; "Sam" gives "You have an invitation from Sam."
 */
#include "core/connection/events/ContactInvitationEvent.h"

std::optional<std::string> ContactInvitationEvent::displayedMessage() const {
    const auto* invitation = std::any_cast<Invitation>(&args);
    if (invitation == nullptr || !invitation->fromNickName || invitation->fromNickName->empty()) {
        return "You have an invitation.";
    }
    return "You have an invitation from " + *invitation->fromNickName + ".";
}

std::map<std::string, std::any> ContactInvitationEvent::userArgsDictionary() const {
    return {{kNotificationTypeKey, kNotificationType}};
}
