/*
 * Makes group ids from protocol messages or from a kind and a GUID, and compares them. Kinds
 * coming from a message pass through validKind, while withKind stores the number it is given
 * unchecked.
 */
#include "core/model/GroupId.h"

#include "core/model/ShortProfile.h"

namespace {

constexpr std::int32_t kUserGroup = 5;

// Maps 0 to 6 to themselves and the rest to a user group: 4 stays 4, while 9 and -1 both become 5.
std::int32_t validKind(std::int32_t type) {
    return type >= 0 && type <= 6 ? type : kUserGroup;
}

}  // namespace

std::shared_ptr<GroupId> GroupId::groupIdFromProtocolGroupId(const OMGroupId& message) {
    auto groupId = std::make_shared<GroupId>();
    groupId->beginUpdate();
    groupId->setGrpId(guidFromWire(message.id()));
    groupId->setType(toGroupType(message.type()));
    groupId->commitUpdate();
    return groupId;
}

std::shared_ptr<GroupId> GroupId::defaultGroupId() {
    return withKind(0, std::nullopt);
}

std::shared_ptr<GroupId> GroupId::withKind(std::int32_t type, OptionalGroupGuid grpId) {
    auto groupId = std::make_shared<GroupId>();
    groupId->setType(type);
    groupId->setGrpId(grpId);
    return groupId;
}

std::int32_t GroupId::toGroupType(std::int32_t type) {
    return validKind(type);
}

std::int32_t GroupId::toOMGroupType(std::int32_t type) {
    return validKind(type);
}

bool GroupId::isEqual(const GroupId& other) const {
    // Two ids without a GUID are equal when their kinds match, because empty optionals compare
    // equal.
    return grpId() == other.grpId() && type() == other.type();
}
