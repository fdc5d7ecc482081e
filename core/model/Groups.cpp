/*
 * Makes ids for the built-in kinds of groups and tells which kind an id has. The tests all rest on
 * kindOf, so a null id passes as the default group and fails the user, invitation and deleted
 * tests.
 */
#include "core/model/Groups.h"

namespace {

std::shared_ptr<GroupId> fresh(std::int32_t kind) {
    // Two ids of the same kind made here differ under GroupId::isEqual because of their random
    // GUIDs, so compare them by kind.
    return GroupId::withKind(kind, KTGUID::random());
}

}  // namespace

std::shared_ptr<GroupId> Groups::defaultGroupId() {
    return fresh(Default);
}
std::shared_ptr<GroupId> Groups::received() {
    return fresh(Received);
}
std::shared_ptr<GroupId> Groups::requestedInApp() {
    return fresh(RequestedInApp);
}
std::shared_ptr<GroupId> Groups::requestedByMail() {
    return fresh(RequestedByMail);
}
std::shared_ptr<GroupId> Groups::requestedBySocialNetwork() {
    return fresh(RequestedBySocialNetwork);
}
std::shared_ptr<GroupId> Groups::deleted() {
    return fresh(Deleted);
}

std::int32_t Groups::kindOf(const GroupId* groupId) {
    return groupId ? groupId->type() : Default;
}

bool Groups::isDefaultGroupId(const GroupId* groupId) {
    return kindOf(groupId) == Default;
}
bool Groups::isUserGroupId(const GroupId* groupId) {
    return kindOf(groupId) == User;
}
bool Groups::isUserOrDefaultGroup(const GroupId* groupId) {
    return isDefaultGroupId(groupId) || isUserGroupId(groupId);
}
bool Groups::isInviteGroup(const GroupId* groupId) {
    return isInviteReceivedGroup(groupId) || isInviteSentGroup(groupId);
}
bool Groups::isInviteReceivedGroup(const GroupId* groupId) {
    return kindOf(groupId) == Received;
}
bool Groups::isInviteSentGroup(const GroupId* groupId) {
    const std::int32_t kind = kindOf(groupId);
    // Listed one by one because the sent kinds 2, 3 and 6 are no continuous range: 4 is the
    // deleted group and 5 a user group.
    return kind == RequestedInApp || kind == RequestedByMail || kind == RequestedBySocialNetwork;
}
bool Groups::isDeletedGroup(const GroupId* groupId) {
    return kindOf(groupId) == Deleted;
}
