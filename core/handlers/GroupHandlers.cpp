/*
 * Carries out the group requests by asking the server first and touching local objects afterwards.
 * Loading and adding build groups from the answer and return them, while removing and renaming
 * first need the group's wire id and then post their change through postModelChange. A failure at
 * any of these steps ends the handler before the local change.
 */
#include "core/handlers/GroupHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ModelChange.h"
#include "responses/Response.pb.h"

namespace {

// The group's GUID in wire form; none (and `error` set) for a group without one.
std::optional<std::string> wireIdOf(const std::shared_ptr<Group>& group, platform::Error* error) {
    // Checks step by step, as the group, its id object and the GUID inside it can each be missing.
    // Removing and renaming call this before sending, so such a group costs no request.
    if (!group || !group->groupId() || !group->groupId()->grpId()) {
        platform::setError(error, requestError(RequestError::InternalFailure,
                                               "the group has no id the server knows it by"));
        return std::nullopt;
    }
    return KTGUID::dataWithGUID(group->groupId()->grpId());
}

}  // namespace

std::shared_ptr<GroupsLoadedResult> LoadGroupsHandler::handleOnSession(
    Session& session, const LoadGroupsRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadGroups(),
                                  OMResponseRoot::groupsLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    std::vector<std::shared_ptr<Group>> groups;
    for (const OMGroup& group : answer->groupList()) {
        groups.push_back(Group::groupFromProtocolGroup(group, groupFactory()));
    }
    auto result = std::make_shared<GroupsLoadedResult>();
    // The sort takes over the vector, so the server's order is not kept.
    result->setGroups(Group::sortedByName(std::move(groups)));
    return result;
}

std::shared_ptr<GroupAddedResult> AddGroupHandler::handleOnSession(Session& session,
                                                                   const AddGroupRequest& request,
                                                                   platform::Error* error) {
    auto answer = session.request(*RequestBuilder::addGroup(request.name),
                                  OMResponseRoot::groupAddedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    std::shared_ptr<Group> group = groupFactory();
    group->setName(request.name);
    // An answer without an id leaves the group without one, and it is still added to the
    // repository and returned.
    if (answer->hasGroupId()) {
        group->setGroupId(GroupId::groupIdFromProtocolGroupId(answer->groupId()));
    }
    // The own-group push of this very addition may have cached its group first:
    // the caller gets the cached one, which later renames and removals change.
    auto kept = std::dynamic_pointer_cast<Group>(groupRepository->addObject(group));
    auto result = std::make_shared<GroupAddedResult>();
    // Falls back to the group made here when the repository hands back nothing that is a Group, so
    // the result's group is not null.
    result->group = kept ? kept : group;
    return result;
}

void RemoveGroupHandler::handleOnSession(Session& session, const RemoveGroupRequest& request,
                                         platform::Error* error) {
    std::optional<std::string> id = wireIdOf(request.group, error);
    if (!id) {
        return;
    }
    platform::Error slot;
    session.request(*RequestBuilder::removeGroup(*id), &slot);
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
        return;
    }
    // The captures are shared pointers held by value: the posted step may run after this handler
    // and its request are gone, and they keep the repository, bus and group alive until then. The
    // raw bus pointer is valid for the same reason.
    postModelChange([repository = groupRepository, bus = eventBus, group = request.group] {
        repository->removeGroupAnnouncing(group->identifier(), bus.get());
    });
}

void UpdateGroupNameHandler::handleOnSession(Session& session,
                                             const UpdateGroupNameRequest& request,
                                             platform::Error* error) {
    std::optional<std::string> id = wireIdOf(request.group, error);
    if (!id) {
        return;
    }
    // A refused rename returns before the post below, so the group keeps its old name.
    platform::Error slot;
    session.request(*RequestBuilder::modifyGroup(*id, request.wantedNewName), &slot);
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
        return;
    }
    // The name is copied into the closure because the request is only a reference here and may not
    // outlive the call.
    postModelChange(
        [group = request.group, name = request.wantedNewName] { group->setName(name); });
}
