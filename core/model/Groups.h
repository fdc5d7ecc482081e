#pragma once

#include "core/model/GroupId.h"

#include <memory>

// The kinds of groups, their factories and their tests. A missing id reads as the
// default group's kind, 0.
//   0 default, 1 received requests, 2 requests sent in the application,
//   3 invitations by e-mail, 4 removed contacts, 5 a user group,
//   6 invitations through a social network.
class Groups {
  public:
    Groups() = delete;

    enum Kind : std::int32_t {
        Default = 0,
        Received = 1,
        RequestedInApp = 2,
        RequestedByMail = 3,
        Deleted = 4,
        User = 5,
        RequestedBySocialNetwork = 6,
    };

    // Each a new GroupId of its kind with a fresh random GUID: the default group is
    // addressed by its kind, not by a stable GUID.
    static std::shared_ptr<GroupId> defaultGroupId();
    static std::shared_ptr<GroupId> received();
    static std::shared_ptr<GroupId> requestedInApp();
    static std::shared_ptr<GroupId> requestedByMail();
    static std::shared_ptr<GroupId> requestedBySocialNetwork();
    static std::shared_ptr<GroupId> deleted();

    // Anything with a groupId() (a Group, a contact).
    template <typename Holder>
    static bool isDefaultGroup(const Holder& holder) {
        return isDefaultGroupId(holder.groupId().get());
    }
    template <typename Holder>
    static bool isUserGroup(const Holder& holder) {
        return isUserGroupId(holder.groupId().get());
    }

    static bool isDefaultGroupId(const GroupId* groupId);
    static bool isUserGroupId(const GroupId* groupId);
    static bool isUserOrDefaultGroup(const GroupId* groupId);
    static bool isInviteGroup(const GroupId* groupId);
    static bool isInviteReceivedGroup(const GroupId* groupId);
    static bool isInviteSentGroup(const GroupId* groupId);
    static bool isDeletedGroup(const GroupId* groupId);

    static std::int32_t kindOf(const GroupId* groupId);
};
