#pragma once

#include "toolkit/KTEvent.h"

#include <memory>

class Group;

// One of the user's groups is about to be deleted. The type name ends in a
// lower-case "e": followers register it exactly so.
class GroupDeletedMonitorevent : public KTEvent {
  public:
    KT_EVENT_TYPE(GroupDeletedMonitorevent)

    explicit GroupDeletedMonitorevent(std::shared_ptr<const Group> group)
        : group(std::move(group)) {}

    std::shared_ptr<const Group> group;
};
