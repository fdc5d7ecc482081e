/*
 * Caches the profile as a single object; a null profile gives an empty list.
 */
#include "core/repositories/ProfileRepository.h"

#include "core/model/UserProfile.h"

KTCacheConnector::Objects ProfileRepository::objectsOfResult(
    const OwnProfileLoadedResult& result) const {
    if (!result.profile) {
        return {};
    }
    return {result.profile};
}
