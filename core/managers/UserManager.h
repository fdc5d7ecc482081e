#pragma once

#include "core/connection/sessions/UserSessionHolder.h"
#include "core/managers/FlushingManager.h"
#include "core/repositories/ProfileRepository.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"

#include <memory>

class UserProfile;

// Applies the server's pushes about the own profile (presence, profile, avatar),
// which report changes made in any of the user's sessions, to the cached
// UserProfile; a push that finds no cached profile changes nothing. Screens watch
// the profile object itself.
class UserManager final : public FlushingManager {
  public:
    static void declareInjections(platform::di::Injections<UserManager>& in) {
        in.inherit<BaseManager>();
        in.property("profileRepository", &UserManager::profileRepository);
        in.property("sessionHolder", &UserManager::sessionHolder);
    }

    void handleOMOwnPresenceUpdatedPushUp(const OMOwnPresenceUpdatedPushUp& push);
    void handleOMOwnProfileUpdatedPushUp(const OMOwnProfileUpdatedPushUp& push);
    void handleOMOwnAvatarUpdatedPushUp(const OMOwnAvatarUpdatedPushUp& push);

    static std::int32_t getPresenceFromStatus(std::int32_t presenceStatus);

    std::shared_ptr<ProfileRepository> profileRepository;
    std::shared_ptr<UserSessionHolder> sessionHolder;

  protected:
    void declarePushHandlers() override;
    std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const override {
        return {profileRepository};
    }

  private:
    std::shared_ptr<UserProfile> ownProfile() const;
};
