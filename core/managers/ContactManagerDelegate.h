#pragma once

#include <memory>
#include <vector>

class ContactEvent;
class ReceivedContactEvent;
class ShortProfile;

// What screens hear from the contact manager, on the main thread.
class ContactManagerDelegate {
  public:
    virtual ~ContactManagerDelegate() = default;
    // The stored event of a new received request (the one already stored when the
    // member had one).
    virtual void contactInvitationReceived(const std::shared_ptr<ContactEvent>& event) = 0;
    // The event stored under the member's id, or none.
    virtual void contactInvitationDidAccepted(const std::shared_ptr<ContactEvent>& event) = 0;
    virtual void contactInvitationDidDeclined(const std::shared_ptr<ContactEvent>& event) = 0;
    virtual void contactSuggestionReceived(
        const std::vector<std::shared_ptr<ShortProfile>>& profiles) = 0;
};
