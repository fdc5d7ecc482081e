/*
 * Answers group reads from groupRepository and sends additions through processAsyncRequest. A read
 * that finds nothing loaded returns none, and the delegate passed along is then the way to the
 * result.
 */
#include "core/services/GroupService.h"

#include "core/model/Group.h"
#include "core/requests/ContactRequests.h"

std::optional<GroupService::GroupList> GroupService::loadGroups(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    return loadAsyncGroups(delegate);
}

std::optional<GroupService::GroupList> GroupService::loadAsyncGroups(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // getAllObjects serves only as the test for a loaded cache; the list returned comes from
    // sortedGroups, which has the order screens expect.
    if (!groupRepository->getAllObjects(delegate)) {
        return std::nullopt;
    }
    return groupRepository->sortedGroups();
}

KTRequestIdentifier GroupService::addGroup(const std::string& name,
                                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<AddGroupRequest>();
    request->name = name;
    return processAsyncRequest(request, delegate);
}

std::shared_ptr<Group> GroupService::groupForGroupId(
    const GroupId& groupId, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // The repository hands out a base type. The cast gives null both for a missing object and for
    // one that is not a Group.
    return std::dynamic_pointer_cast<Group>(
        groupRepository->objectWithId(Group::identifierFor(&groupId), delegate));
}

void GroupService::registerGroupsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    groupRepository->addObjectsDelegate(observer);
}

void GroupService::unregisterGroupsDelegate(const KTCacheObjectDelegate* observer) {
    groupRepository->removeObjectDelegate(observer);
}
