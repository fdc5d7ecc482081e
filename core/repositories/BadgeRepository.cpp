/*
 * Passes the loaded badges to the cache and finds one by its type's text, null for another class.
 */
#include "core/repositories/BadgeRepository.h"

#include "core/model/Badge.h"

KTCacheConnector::Objects BadgeRepository::objectsOfResult(const BadgesLoadedResult& result) const {
    return Objects(result.badges.begin(), result.badges.end());
}

std::shared_ptr<Badge> BadgeRepository::badgeOfType(std::int32_t type) {
    return std::dynamic_pointer_cast<Badge>(objectWithId(Badge::typeToString(type)));
}
