#pragma once

#include "core/managers/ConferenceManagerDelegate.h"
#include "core/model/Invitation.h"

#include <memory>
#include <vector>

namespace ombrel::testing {

// What an incoming-call screen would be told: each invitation as it came. Main thread.
class InvitationRecorder final : public ConferenceManagerDelegate {
  public:
    void invitationReceived(const std::shared_ptr<Invitation>& invitation, Date /*time*/) override {
        invitations.push_back(invitation);
    }

    // The last invitation to `conferenceId`; none before it came.
    std::shared_ptr<Invitation> to(const std::string& conferenceId) const {
        std::shared_ptr<Invitation> found;
        for (const auto& invitation : invitations) {
            if (invitation->conferenceId() &&
                invitation->conferenceId()->string() == conferenceId) {
                found = invitation;
            }
        }
        return found;
    }

    std::vector<std::shared_ptr<Invitation>> invitations;
};

}  // namespace ombrel::testing
