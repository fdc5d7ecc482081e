#pragma once

#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <memory>
#include <optional>

using OptionalGroupGuid = std::optional<KTGUID>;

// A group's GUID and kind (0 to 6, see Groups).
#define GROUP_ID_PROPERTIES(X) X(OptionalGroupGuid, grpId, GrpId) X(std::int32_t, type, Type)
class GroupId : public KTBusinessObject {
    KT_BUSINESS_OBJECT(GroupId, KTBusinessObject, GROUP_ID_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // The GUID of the message's id (none when absent, short or zero) and its kind,
    // set in one update batch.
    static std::shared_ptr<GroupId> groupIdFromProtocolGroupId(const OMGroupId& message);
    // A GroupId of kind 0 without a GUID.
    static std::shared_ptr<GroupId> defaultGroupId();
    static std::shared_ptr<GroupId> withKind(std::int32_t type, OptionalGroupGuid grpId);

    // The kinds of the protocol and of the client are the same numbers; anything
    // outside 0 to 6 reads as a user group (5).
    static std::int32_t toGroupType(std::int32_t type);
    static std::int32_t toOMGroupType(std::int32_t type);

    // The same GUID and the same kind.
    bool isEqual(const GroupId& other) const;
};
