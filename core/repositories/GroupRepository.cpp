/*
 * Filters loaded groups before they enter the cache, hands the kept ones to waiting callers, and
 * serves later readers from the cache. Both paths give typed group lists, but only the later reads
 * sort here.
 */
#include "core/repositories/GroupRepository.h"

#include "core/connection/events/GroupDeletedMonitorevent.h"
#include "core/model/Group.h"
#include "core/model/Groups.h"

KTCacheConnector::Objects GroupRepository::objectsOfResult(const GroupsLoadedResult& result) const {
    Objects kept;
    for (const std::shared_ptr<Group>& group : result.groups()) {
        if (group && Groups::isUserOrDefaultGroup(group->groupId().get())) {
            kept.push_back(group);
        }
    }
    return kept;
}

// Keeps the order of `objects` without sorting. The static cast needs each object to be a Group,
// and callers must unpack exactly a GroupList, since std::any matches the stored type exactly.
std::any GroupRepository::answerForCallers(const std::shared_ptr<GroupsLoadedResult>& /*result*/,
                                           const Objects& objects) const {
    GroupList groups;
    for (const Object& object : objects) {
        groups.push_back(std::static_pointer_cast<Group>(object));
    }
    return groups;
}

GroupRepository::GroupList GroupRepository::sortedGroups() {
    GroupList groups;
    for (const Object& object : getAllObjects()) {
        if (auto group = std::dynamic_pointer_cast<Group>(object)) {
            groups.push_back(std::move(group));
        }
    }
    return Group::sortedByName(std::move(groups));
}

bool GroupRepository::removeGroupAnnouncing(const KTIdentifierValue& identifier, KTEventBus* bus) {
    auto group = std::dynamic_pointer_cast<Group>(objectWithId(identifier));
    if (!group) {
        return false;
    }
    // Publishing comes before the deletion, so the group is still cached when the event goes out;
    // a null bus skips only the event.
    if (bus) {
        bus->publishEvent(std::make_shared<const GroupDeletedMonitorevent>(group));
    }
    return deleteObject(group);
}
