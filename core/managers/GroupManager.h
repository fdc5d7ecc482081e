#pragma once

#include "core/managers/FlushingManager.h"
#include "core/model/Group.h"
#include "core/repositories/GroupRepository.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"

#include <memory>

// Applies the pushes about the user's own groups, which report what any of the
// user's sessions did. A group the user's own request already changed is found
// changed: the cache refuses a second group of one identifier, and a removal
// finds nothing left to remove.
class GroupManager final : public FlushingManager {
  public:
    static void declareInjections(platform::di::Injections<GroupManager>& in) {
        in.inherit<BaseManager>();
        in.property("groupRepository", &GroupManager::groupRepository);
        in.factory("groupFactory", &GroupManager::groupFactory);
    }

    void handleOMOwnGroupAddedPushUp(const OMOwnGroupAddedPushUp& push);
    void handleOMOwnGroupModifiedPushUp(const OMOwnGroupModifiedPushUp& push);
    // GroupDeletedMonitorevent first, so that the contacts of the group move to the
    // default group, then the group leaves the cache.
    void handleOMOwnGroupRemovedPushUp(const OMOwnGroupRemovedPushUp& push);

    std::shared_ptr<GroupRepository> groupRepository;
    platform::di::Factory<Group> groupFactory;

  protected:
    void declarePushHandlers() override;
    std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const override {
        return {groupRepository};
    }
};
