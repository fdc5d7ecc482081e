#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/model/GroupId.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObject.h"

#include <memory>
#include <string>
#include <vector>

using GroupIdHandle = std::shared_ptr<GroupId>;

// One of the user's contact groups. Filed as "DefaultGroup" when it is of kind 0
// (also when it has no id), otherwise under the text of its GUID. Its name changes
// only once the server has accepted a rename, on the main thread.
#define GROUP_PROPERTIES(X) X(GroupIdHandle, groupId, GroupId) X(std::string, name, Name)
class Group : public KTBusinessObject {
    KT_BUSINESS_OBJECT(Group, KTBusinessObject, GROUP_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static constexpr const char* kDefaultGroupIdentifier = "DefaultGroup";

    static void declareInjections(platform::di::Injections<Group>& in) {
        in.property("executor", &Group::executor);
    }

    // Fills `group`, a new object from the container: the name, and the id when the
    // message has one.
    static std::shared_ptr<Group> groupFromProtocolGroup(const OMGroup& message,
                                                         std::shared_ptr<Group> group);
    template <typename Push>
    static std::shared_ptr<Group> groupFromPush(const Push& push, std::shared_ptr<Group> group) {
        return groupFromProtocolGroup(push.group(), std::move(group));
    }

    // The identifier a group of `groupId` is filed under.
    static KTIdentifierValue identifierFor(const GroupId* groupId);
    KTIdentifierValue identifier() override;

    // The order of the two names, regardless of letter case and diacritics:
    // negative, zero or positive.
    int compare(const Group& other) const;
    static int compareNames(const std::string& a, const std::string& b);
    // The groups in name order; groups of equal names keep their order.
    static std::vector<std::shared_ptr<Group>> sortedByName(
        std::vector<std::shared_ptr<Group>> groups);

    // Asks the server for the new name; the handler sets it once accepted.
    void updateName(const std::string& newName,
                    const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Asks the server to delete the group; the handler takes it out of the cache.
    void remove(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::vector<std::string> excludedKeyPathForUpdate() const override { return {"executor"}; }

    std::shared_ptr<RequestExecutor> executor;

  private:
    std::mutex fixedIdentifierMutex_;
    bool identifierFixed_ = false;  // under fixedIdentifierMutex_
};
