#pragma once

#include "core/connection/events/BusinessEvent.h"

#include <optional>
#include <string>

// A contact invitation was received.
class ContactInvitationEvent : public BusinessEvent {
  public:
    KT_EVENT_TYPE(ContactInvitationEvent)

    static constexpr int kNotificationType = 2;

    // What the notification needs of the received invitation.
    struct Invitation {
        // The nick name of the inviter's profile.
        std::optional<std::string> fromNickName;
    };

    explicit ContactInvitationEvent(Invitation invitation) : BusinessEvent(std::move(invitation)) {}

    std::optional<std::string> displayedMessage() const override;
    std::map<std::string, std::any> userArgsDictionary() const override;
};
