/*
 * Builds the notification from the invitation in args. The pointer form of any_cast gives null for
 * another type instead of throwing, and both methods then return what needs no invitation.
 */
#include "core/connection/events/ConferenceInvitationEvent.h"

std::optional<std::string> ConferenceInvitationEvent::displayedMessage() const {
    const auto* invitation = std::any_cast<Invitation>(&args);
    if (invitation != nullptr) {
        for (const Participant& participant : invitation->users) {
            if (participant.userId == invitation->inviter) {
                return "Incoming call: " + participant.nickName;
            }
        }
    }
    return "Incoming call";
}

std::map<std::string, std::any> ConferenceInvitationEvent::userArgsDictionary() const {
    // The kind is stored as an int, so a reader must cast it back to int.
    std::map<std::string, std::any> values{{kNotificationTypeKey, kNotificationType}};
    if (const auto* invitation = std::any_cast<Invitation>(&args)) {
        values.emplace(kConferenceIdKey, invitation->conferenceId.string());
    }
    return values;
}
