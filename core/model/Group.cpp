/*
 * Builds a contact group from its protocol message, settles the key it is filed under, orders
 * groups by name and turns a rename or a deletion into a request. The key is worked out once,
 * under the group's mutex, so the group id has to be set before identifier() is first called.
 * Sorting goes from sortedByName through compare to compareNames, which uses the calling thread's
 * collator. updateName and remove change nothing in the group themselves: they hand a request to
 * the executor, which must be set by then.
 */
#include "core/model/Group.h"

#include "core/model/Groups.h"
#include "core/requests/ContactRequests.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace {

// Primary strength: "eve", "Eve" and "Ève" are one name. A collator per thread,
// since the screens sort on the main thread and the handlers on their queues.
const icu::Collator* nameCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(
            icu::Collator::createInstance(icu::Locale::getRoot(), status));
        // A failed creation is kept as null for the rest of the thread, and compareNames then
        // falls back to byte order.
        if (U_FAILURE(status)) {
            return std::unique_ptr<icu::Collator>();
        }
        made->setStrength(icu::Collator::PRIMARY);
        return made;
    }();
    return collator.get();
}

}  // namespace

std::shared_ptr<Group> Group::groupFromProtocolGroup(const OMGroup& message,
                                                     std::shared_ptr<Group> group) {
    group->setName(message.groupName());
    // Without an id in the message the group keeps none, and identifierFor then files it as the
    // default group.
    if (message.hasGroupId()) {
        group->setGroupId(GroupId::groupIdFromProtocolGroupId(message.groupId()));
    }
    return group;
}

KTIdentifierValue Group::identifierFor(const GroupId* groupId) {
    if (Groups::isDefaultGroupId(groupId)) {
        return std::string(kDefaultGroupIdentifier);
    }
    // The id cannot be null here, since a null one passed the default test above. That test comes
    // first so that the GUID of a default id does not become the key.
    if (groupId->grpId()) {
        return groupId->grpId()->string();
    }
    return std::monostate{};
}

KTIdentifierValue Group::identifier() {
    {
        std::lock_guard lock(fixedIdentifierMutex_);
        if (!identifierFixed_) {
            // Spent even when no key was found, so a later setGroupId does not change the key
            // through this path.
            identifierFixed_ = true;
            KTIdentifierValue fixed = identifierFor(groupId().get());
            if (!std::holds_alternative<std::monostate>(fixed)) {
                setIdentifier(std::move(fixed));
            }
        }
    }
    return KTBusinessObject::identifier();
}

int Group::compareNames(const std::string& a, const std::string& b) {
    const icu::Collator* collator = nameCollator();
    if (!collator) {
        // Byte order tells letter case apart: "Eve" sorts before "eve" here, while the collator
        // finds them equal.
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult order =
        collator->compare(icu::UnicodeString::fromUTF8(a), icu::UnicodeString::fromUTF8(b), status);
    if (U_FAILURE(status)) {
        return 0;
    }
    return order == UCOL_LESS ? -1 : (order == UCOL_EQUAL ? 0 : 1);
}

int Group::compare(const Group& other) const {
    return compareNames(name(), other.name());
}

std::vector<std::shared_ptr<Group>> Group::sortedByName(
    std::vector<std::shared_ptr<Group>> groups) {
    // The comparison dereferences both sides, so the list must hold no null group.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto& a, const auto& b) { return a->compare(*b) < 0; });
    return groups;
}

void Group::updateName(const std::string& newName,
                       const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<UpdateGroupNameRequest>();
    request->group = std::static_pointer_cast<Group>(shared_from_this());
    request->wantedNewName = newName;
    executor->dispatchOneWayAsync(request, delegate);
}

void Group::remove(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<RemoveGroupRequest>();
    request->group = std::static_pointer_cast<Group>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}
