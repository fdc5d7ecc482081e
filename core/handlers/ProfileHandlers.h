#pragma once

// The handlers of profiles and avatars: the profiles of other users, the own
// profile and its update, the avatar upload and the avatar download (on a
// one-shot connection of its own, so it needs no log-in).

#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/ProfileHandlerSettings.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/Profile.h"
#include "core/model/UserProfile.h"
#include "core/repositories/ContactRepository.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"
#include "core/requests/ValueResults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>

// A profile made from the first one answered; an answer without profiles fails
// with "RequestErrorDomain" 129. A stored contact of that user gets the profile.
class LoadProfileHandler final : public TwoWayHandler<LoadProfileRequest, ProfileLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadProfileHandler>& in) {
        in.inherit<TwoWayHandler<LoadProfileRequest, ProfileLoadedResult>>();
        in.property("settings", &LoadProfileHandler::settings);
        in.factory("profileFactory", &LoadProfileHandler::profileFactory);
        in.property("contactRepository", &LoadProfileHandler::contactRepository);
    }

    std::shared_ptr<ProfileHandlerSettings> settings;
    platform::di::Factory<Profile> profileFactory;
    std::shared_ptr<ContactRepository> contactRepository;

  protected:
    std::shared_ptr<ProfileLoadedResult> handleOnSession(Session& session,
                                                         const LoadProfileRequest& request,
                                                         platform::Error* error) override;
};

// A profile for each one answered, in the answer's order; each stored contact
// among them gets its profile.
class LoadProfilesHandler final : public TwoWayHandler<LoadProfilesRequest, ProfilesLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadProfilesHandler>& in) {
        in.inherit<TwoWayHandler<LoadProfilesRequest, ProfilesLoadedResult>>();
        in.factory("profileFactory", &LoadProfilesHandler::profileFactory);
        in.property("contactRepository", &LoadProfilesHandler::contactRepository);
    }

    platform::di::Factory<Profile> profileFactory;
    std::shared_ptr<ContactRepository> contactRepository;

  protected:
    std::shared_ptr<ProfilesLoadedResult> handleOnSession(Session& session,
                                                          const LoadProfilesRequest& request,
                                                          platform::Error* error) override;
};

// The own profile, with the logged-in user's id from the session holder and the
// presence Available; the profile repository stores it.
class LoadOwnProfileHandler final
    : public TwoWayHandler<LoadOwnProfileRequest, OwnProfileLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadOwnProfileHandler>& in) {
        in.inherit<TwoWayHandler<LoadOwnProfileRequest, OwnProfileLoadedResult>>();
        in.property("sessionHolder", &LoadOwnProfileHandler::sessionHolder);
        in.factory("userProfileFactory", &LoadOwnProfileHandler::userProfileFactory);
    }

    std::shared_ptr<UserSessionHolder> sessionHolder;
    platform::di::Factory<UserProfile> userProfileFactory;

  protected:
    std::shared_ptr<OwnProfileLoadedResult> handleOnSession(Session& session,
                                                            const LoadOwnProfileRequest& request,
                                                            platform::Error* error) override;
};

// Stores the own profile's nine editable fields; a missing photo id goes as the
// protocol's "none", 16 zero bytes.
class UpdateProfileHandler final : public OneWayHandler<UpdateProfileRequest> {
  protected:
    void handleOnSession(Session& session, const UpdateProfileRequest& request,
                         platform::Error* error) override;
};

// Uploads the image; a GuidResult with the new photo id.
class UpdateAvatarHandler final : public TwoWayHandler<UpdateAvatarRequest, GuidResult> {
  protected:
    std::shared_ptr<GuidResult> handleOnSession(Session& session,
                                                const UpdateAvatarRequest& request,
                                                platform::Error* error) override;
};

// Downloads the image of a photo id over a one-shot connection; the image bytes
// as the server sent them, which the profile checks before it keeps them.
class LoadAvatarHandler final
    : public TwoWayHandler<LoadAvatarRequest, AvatarLoadedResult, HandlerSession::Anonymous> {
  protected:
    std::shared_ptr<AvatarLoadedResult> handleOnSession(Session& session,
                                                        const LoadAvatarRequest& request,
                                                        platform::Error* error) override;
};
