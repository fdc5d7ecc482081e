#pragma once

#include <memory>

class Group;

// Told by the group picker which group the user picked for the contact.
class GroupListDelegate {
  public:
    virtual ~GroupListDelegate() = default;
    virtual void groupListWantChangePresence(const std::shared_ptr<Group>& group) = 0;
};
