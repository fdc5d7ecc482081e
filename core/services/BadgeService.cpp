/*
 * Reads the unread counters from the badge repository and narrows its general objects to Badge;
 * the lookup by type is a search over that same load. Observers go straight to the repository, and
 * this object keeps no list of them.
 */
#include "core/services/BadgeService.h"

#include "core/model/Badge.h"

std::optional<std::vector<std::shared_ptr<Badge>>> BadgeService::loadBadgesWithDelegate(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto objects = badgeRepository->getAllObjects(delegate);
    if (!objects) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<Badge>> badges;
    for (const auto& object : *objects) {
        // An object of another class, or a null one, is dropped, so the list can be present yet
        // empty.
        if (auto badge = std::dynamic_pointer_cast<Badge>(object)) {
            badges.push_back(std::move(badge));
        }
    }
    return badges;
}

std::shared_ptr<Badge> BadgeService::loadBadgeFromType(
    std::int32_t type, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto badges = loadBadgesWithDelegate(delegate);
    if (!badges) {
        return nullptr;
    }
    // Should two badges share a type, the first in the repository's order is returned.
    for (const auto& badge : *badges) {
        if (badge->type() == type) {
            return badge;
        }
    }
    return nullptr;
}

void BadgeService::registerBadgeDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    badgeRepository->addObjectsDelegate(observer);
}

void BadgeService::unregisterBadgeDelegate(const KTCacheObjectDelegate* observer) {
    badgeRepository->removeObjectDelegate(observer);
}
