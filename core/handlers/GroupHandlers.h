#pragma once

// The handlers of the user's contact groups: load, create, rename and delete, all
// on the main session. The cache and the groups change only once the server has
// accepted a request; a rename and a deletion are made on the main thread, where
// screens read the groups.

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/Group.h"
#include "core/repositories/GroupRepository.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTEventBus.h"

#include <memory>

// One group per group of the answer, handed on in name order.
class LoadGroupsHandler final : public TwoWayHandler<LoadGroupsRequest, GroupsLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadGroupsHandler>& in) {
        in.inherit<TwoWayHandler<LoadGroupsRequest, GroupsLoadedResult>>();
        in.factory("groupFactory", &LoadGroupsHandler::groupFactory);
    }

    platform::di::Factory<Group> groupFactory;

  protected:
    std::shared_ptr<GroupsLoadedResult> handleOnSession(Session& session,
                                                        const LoadGroupsRequest& request,
                                                        platform::Error* error) override;
};

// The new group has the name the user typed and the id the server answered; it is
// cached before it is handed on. A group without an id is filed as the default
// group, so a cache that holds that one keeps it.
class AddGroupHandler final : public TwoWayHandler<AddGroupRequest, GroupAddedResult> {
  public:
    static void declareInjections(platform::di::Injections<AddGroupHandler>& in) {
        in.inherit<TwoWayHandler<AddGroupRequest, GroupAddedResult>>();
        in.property("groupRepository", &AddGroupHandler::groupRepository);
        in.factory("groupFactory", &AddGroupHandler::groupFactory);
    }

    std::shared_ptr<GroupRepository> groupRepository;
    platform::di::Factory<Group> groupFactory;

  protected:
    std::shared_ptr<GroupAddedResult> handleOnSession(Session& session,
                                                      const AddGroupRequest& request,
                                                      platform::Error* error) override;
};

// Once the server has deleted the group, the group leaves the cache the way the
// server's removal push takes it out: GroupDeletedMonitorevent first, so that its
// contacts move to the default group, then the deletion. Whichever of the two
// comes second finds nothing, so the contacts move once.
class RemoveGroupHandler final : public OneWayHandler<RemoveGroupRequest> {
  public:
    static void declareInjections(platform::di::Injections<RemoveGroupHandler>& in) {
        in.inherit<OneWayHandler<RemoveGroupRequest>>();
        in.property("groupRepository", &RemoveGroupHandler::groupRepository);
        in.property("eventBus", &RemoveGroupHandler::eventBus);
    }

    std::shared_ptr<GroupRepository> groupRepository;
    std::shared_ptr<KTEventBus> eventBus;

  protected:
    void handleOnSession(Session& session, const RemoveGroupRequest& request,
                         platform::Error* error) override;
};

// Once the server has accepted it, the group gets the wanted name (also when it
// is the same).
class UpdateGroupNameHandler final : public OneWayHandler<UpdateGroupNameRequest> {
  protected:
    void handleOnSession(Session& session, const UpdateGroupNameRequest& request,
                         platform::Error* error) override;
};
