/*
 * Applies the own presence, profile and avatar pushes to the cached UserProfile. Each handler gets
 * the profile from ownProfile, which uses the session's user id as the key, so the user is taken
 * from the session and not from the push.
 */
#include "core/managers/UserManager.h"

#include "core/model/PresenceType.h"
#include "core/model/UserProfile.h"

void UserManager::declarePushHandlers() {
    handles(&UserManager::handleOMOwnPresenceUpdatedPushUp);
    handles(&UserManager::handleOMOwnProfileUpdatedPushUp);
    handles(&UserManager::handleOMOwnAvatarUpdatedPushUp);
}

std::int32_t UserManager::getPresenceFromStatus(std::int32_t presenceStatus) {
    return PresenceType::toPresenceType(presenceStatus);
}

std::shared_ptr<UserProfile> UserManager::ownProfile() const {
    // The id is read at each call and not kept, so the lookup follows the session's current user.
    // With no holder or no user id there is no key, and the push is dropped.
    std::optional<KTGUID> userId = sessionHolder ? sessionHolder->userId() : std::nullopt;
    if (!userId || !profileRepository) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<UserProfile>(
        profileRepository->objectWithId(userId->string()));
}

void UserManager::handleOMOwnPresenceUpdatedPushUp(const OMOwnPresenceUpdatedPushUp& push) {
    if (auto profile = ownProfile()) {
        profile->updatePresence(getPresenceFromStatus(push.presenceStatus()));
    }
}

void UserManager::handleOMOwnProfileUpdatedPushUp(const OMOwnProfileUpdatedPushUp& push) {
    if (auto profile = ownProfile()) {
        profile->updateProfile(push.profile());
    }
}

void UserManager::handleOMOwnAvatarUpdatedPushUp(const OMOwnAvatarUpdatedPushUp& push) {
    if (auto profile = ownProfile()) {
        profile->beginUpdate();
        // The optional id goes to the setter untested, so an unusable photo id is passed on as
        // none and does not end the update early.
        profile->setPhotoId(guidFromWire(push.photoId()));
        profile->commitUpdate();
    }
}
