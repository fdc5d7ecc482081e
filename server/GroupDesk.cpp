/*
 * Serves the loading, adding, renaming and removing of a user's contact groups from a map keyed by
 * user id. Each request first fetches the user's list, which creates it if need be. A load copies
 * the list into its answer; a change is checked, applied to the list, pushed through the outlet
 * and then answered. A refused change returns before it touches the list or pushes anything.
 */
#include "server/GroupDesk.h"

#include "server/Replier.h"
#include "toolkit/KTGUID.h"

#include <algorithm>

namespace ombrel::server {

namespace {

using Root = OMRequestRoot;

// Longer names are refused: a name is a label in a list.
constexpr std::size_t kMaximumNameLength = 200;

// The id is a fresh random GUID in its data form, so groups of the same name stay distinct.
OMGroup groupOf(OMGroupType type, std::string name) {
    OMGroup group;
    group.mutable_group_id()->set_id(KTGUID::dataWithGUID(KTGUID::random()));
    group.mutable_group_id()->set_type(type);
    group.set_group_name(std::move(name));
    return group;
}

}  // namespace

GroupDesk::GroupDesk(DeskOutlet outlet) : outlet_(std::move(outlet)) {}

bool GroupDesk::handles(int kind) {
    return kind == Root::kLoadGroupsRequestFieldNumber ||
           kind == Root::kAddGroupRequestFieldNumber ||
           kind == Root::kModifyGroupRequestFieldNumber ||
           kind == Root::kRemoveGroupRequestFieldNumber;
}

std::vector<OMGroup>& GroupDesk::groupsOf(const std::string& userId) {
    // The default group comes with the user's entry, not with an empty list: after replaceGroups
    // with no groups the entry exists, and none is added.
    auto [found, made] = groups_.try_emplace(userId);
    if (made) {
        found->second.push_back(groupOf(OM_GROUP_TYPE_DEFAULT, "Default"));
    }
    return found->second;
}

// The pointer leads into the user's vector and holds only until a group is added or removed there.
OMGroup* GroupDesk::userGroup(const std::string& userId, const std::string& groupId) {
    auto& groups = groupsOf(userId);
    auto found = std::find_if(groups.begin(), groups.end(), [&](const OMGroup& group) {
        return group.group_id().type() == OM_GROUP_TYPE_USER_GROUP &&
               group.group_id().id() == groupId;
    });
    return found == groups.end() ? nullptr : &*found;
}

void GroupDesk::replaceGroups(const std::string& userId, std::vector<OMGroup> groups) {
    groups_[userId] = std::move(groups);
}

std::optional<OMResponse> GroupDesk::answer(int kind, const std::string& userId,
                                            const OMRequest& request) {
    if (!handles(kind)) {
        return std::nullopt;
    }
    // The reference stays good through the userGroup calls below, which look up the same map
    // entry; inserting into a map does not move its other entries.
    auto& groups = groupsOf(userId);
    OMPushUp push;
    OMResponse response = Replier::ack();
    if (kind == Root::kLoadGroupsRequestFieldNumber) {
        response = OMResponse();
        auto* loaded = response.MutableExtension(OMResponseRoot::groups_loaded_response);
        for (const OMGroup& group : groups) {
            *loaded->add_group() = group;
        }
        return response;
    }
    if (kind == Root::kAddGroupRequestFieldNumber) {
        const std::string& name = request.GetExtension(Root::add_group_request).group_name();
        // The size counts bytes, so a name in UTF-8 with two-byte letters reaches the limit at 100
        // letters.
        if (name.empty() || name.size() > kMaximumNameLength) {
            return Replier::parsingError("a group needs a name of 1 to 200 bytes");
        }
        groups.push_back(groupOf(OM_GROUP_TYPE_USER_GROUP, name));
        response = OMResponse();
        *response.MutableExtension(OMResponseRoot::group_added_response)->mutable_group_id() =
            groups.back().group_id();
        *push.MutableExtension(OMPushUpRoot::own_group_added_push_up)->mutable_group() =
            groups.back();
    } else if (kind == Root::kModifyGroupRequestFieldNumber) {
        const auto& modify = request.GetExtension(Root::modify_group_request);
        OMGroup* group = userGroup(userId, modify.group_id());
        if (!group) {
            return Replier::notFound("no such group");
        }
        if (modify.group_name().empty() || modify.group_name().size() > kMaximumNameLength) {
            return Replier::parsingError("a group needs a name of 1 to 200 bytes");
        }
        group->set_group_name(modify.group_name());
        *push.MutableExtension(OMPushUpRoot::own_group_modified_push_up)->mutable_group() = *group;
    } else {
        const std::string& id = request.GetExtension(Root::remove_group_request).group_id();
        OMGroup* group = userGroup(userId, id);
        if (!group) {
            return Replier::notFound("no such group");
        }
        // The pointer's distance from the start of the vector gives the index to erase. The id
        // pushed next belongs to the request, so it outlives the group.
        groups.erase(groups.begin() + (group - groups.data()));
        push.MutableExtension(OMPushUpRoot::own_group_removed_push_up)->set_group_id(id);
    }
    // Only a change that succeeded gets here; loads and refusals have returned above.
    outlet_.pushToUser(userId, push);
    return response;
}

}  // namespace ombrel::server
