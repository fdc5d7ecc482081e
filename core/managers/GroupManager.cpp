/*
 * Applies the added, modified and removed pushes to the group cache, where a rename changes the
 * cached object in place.
 */
#include "core/managers/GroupManager.h"

#include "core/model/Group.h"
#include "core/model/ShortProfile.h"

void GroupManager::declarePushHandlers() {
    handles(&GroupManager::handleOMOwnGroupAddedPushUp);
    handles(&GroupManager::handleOMOwnGroupModifiedPushUp);
    handles(&GroupManager::handleOMOwnGroupRemovedPushUp);
}

void GroupManager::handleOMOwnGroupAddedPushUp(const OMOwnGroupAddedPushUp& push) {
    groupRepository->addObject(Group::groupFromPush(push, groupFactory()));
}

void GroupManager::handleOMOwnGroupModifiedPushUp(const OMOwnGroupModifiedPushUp& push) {
    OptionalGuid id = guidFromWire(push.group().groupId().id());
    if (!id) {
        return;
    }
    // The cast is needed to reach the group's own setters. It gives null for a group that is not
    // cached, and the rename is then dropped.
    if (auto group =
            std::dynamic_pointer_cast<Group>(groupRepository->objectWithId(id->string()))) {
        group->beginUpdate();
        group->setName(push.group().groupName());
        group->commitUpdate();
    }
}

void GroupManager::handleOMOwnGroupRemovedPushUp(const OMOwnGroupRemovedPushUp& push) {
    if (OptionalGuid id = guidFromWire(push.groupId())) {
        // The repository does the announcing as well as the removal, so it is given the bus.
        groupRepository->removeGroupAnnouncing(id->string(), bus.get());
    }
}
