#pragma once

#include "core/connection/events/BusinessEvent.h"
#include "toolkit/KTGUID.h"

#include <string>
#include <vector>

// An invitation to a conference (an incoming call) was received.
class ConferenceInvitationEvent : public BusinessEvent {
  public:
    KT_EVENT_TYPE(ConferenceInvitationEvent)

    static constexpr int kNotificationType = 1;
    static constexpr const char* kConferenceIdKey = "ConfId";

    // What the notification needs of the conference invitation.
    struct Participant {
        KTGUID userId;
        std::string nickName;
    };
    struct Invitation {
        KTGUID inviter;
        std::vector<Participant> users;
        KTGUID conferenceId;
    };

    explicit ConferenceInvitationEvent(Invitation invitation)
        : BusinessEvent(std::move(invitation)) {}

    // Names the participant who is the inviter; without a name when none is.
    std::optional<std::string> displayedMessage() const override;
    // The kind and the conference id's text form under "ConfId".
    std::map<std::string, std::any> userArgsDictionary() const override;
};
