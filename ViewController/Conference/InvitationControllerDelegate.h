#pragma once

#include <memory>

class Invitation;

// The answer the user gave in the incoming-call popup; the delegate carries it out.
// Each is told with the invitation the popup shows.
class InvitationControllerDelegate {
  public:
    virtual ~InvitationControllerDelegate() = default;
    virtual void userDidAcceptInvitation(const std::shared_ptr<Invitation>& invitation) = 0;
    virtual void userDidDeclineInvitation(const std::shared_ptr<Invitation>& invitation) = 0;
    virtual void userDidLaterInvitation(const std::shared_ptr<Invitation>& invitation) = 0;
    virtual void userDidIgnoreInvitation(const std::shared_ptr<Invitation>& invitation) = 0;
};
