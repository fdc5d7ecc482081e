#pragma once

#include "core/repositories/GroupRepository.h"
#include "core/services/MessagingService.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTCacheObjectDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Group;
class GroupId;

// What screens call for the user's contact groups.
class GroupService : public MessagingService {
  public:
    using GroupList = GroupRepository::GroupList;

    static void declareInjections(platform::di::Injections<GroupService>& in) {
        in.inherit<MessagingService>();
        in.property("groupRepository", &GroupService::groupRepository);
    }

    // The cached groups in name order when loaded; otherwise none, and `delegate`
    // later hears the loaded list (type "LoadGroups") or the failure.
    std::optional<GroupList> loadGroups(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    std::optional<GroupList> loadAsyncGroups(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The delegate receives a GroupAddedResult; the group is then already cached.
    KTRequestIdentifier addGroup(const std::string& name,
                                 const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The cached group of `groupId` ("DefaultGroup" for kind 0, whatever its GUID);
    // none when not loaded, and `delegate` later hears the loaded list.
    std::shared_ptr<Group> groupForGroupId(const GroupId& groupId,
                                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void registerGroupsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterGroupsDelegate(const KTCacheObjectDelegate* observer);

    // GroupServiceDelegate: a new group; nothing to do here.
    void groupAdded(const std::shared_ptr<Group>& /*group*/) {}

    std::shared_ptr<GroupRepository> groupRepository;
};
