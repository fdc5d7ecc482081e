#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "toolkit/KTEventBus.h"

#include <memory>
#include <vector>

class Group;

// The cache of the user's default group and of the groups the user made; request
// and invitation kinds never enter it. The waiting callers of the load receive the
// kept groups in name order (a std::vector<std::shared_ptr<Group>>). A load that
// keeps none leaves the repository loaded and empty, so that its callers and later
// readers are answered.
class GroupRepository final : public LoadingRepository<LoadGroupsRequest, GroupsLoadedResult> {
  public:
    using GroupList = std::vector<std::shared_ptr<Group>>;

    std::string description() const override { return "<GroupRepository>"; }

    // The cached groups, in name order.
    GroupList sortedGroups();

    // Takes the cached group filed under `identifier` out of the cache, first
    // publishing GroupDeletedMonitorevent with it on `bus`, whose followers move
    // its contacts elsewhere; false, with nothing published, when it is not cached.
    // On the main thread, where the followers run.
    bool removeGroupAnnouncing(const KTIdentifierValue& identifier, KTEventBus* bus);

  protected:
    Objects objectsOfResult(const GroupsLoadedResult& result) const override;
    std::any answerForCallers(const std::shared_ptr<GroupsLoadedResult>& result,
                              const Objects& objects) const override;
};
