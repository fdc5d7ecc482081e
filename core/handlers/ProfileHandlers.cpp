/*
 * Exchanges profiles and avatars with the server, turning protocol answers into model objects and
 * result types. The load handlers build profiles through injected factories, and those for other
 * users also pass each one to the matching stored contact. Handlers that return a result give null
 * when no answer arrives, leaving the error to the session's request call.
 */
#include "core/handlers/ProfileHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/StoredContactProfile.h"
#include "core/model/ShortProfile.h"
#include "responses/Response.pb.h"

std::shared_ptr<ProfileLoadedResult> LoadProfileHandler::handleOnSession(
    Session& session, const LoadProfileRequest& request, platform::Error* error) {
    // Without injected settings a default-constructed struct supplies the wait, 60000 ms or one
    // minute, so both paths share one default.
    const auto wait =
        settings ? settings->loadProfileWait : ProfileHandlerSettings{}.loadProfileWait;
    auto answer =
        session.request(*RequestBuilder::loadProfile(KTGUID::dataWithGUID(request.userId)),
                        OMResponseRoot::profileLoadedResponse(), wait, error);
    if (!answer) {
        return nullptr;
    }
    // An answer may arrive and still hold no profile; this check must precede Get(0), which needs
    // at least one element.
    if (answer->profilesList().empty()) {
        platform::setError(error, requestError(RequestError::UnexpectedResponse,
                                               "the profile load answered no profile"));
        return nullptr;
    }
    auto result = std::make_shared<ProfileLoadedResult>();
    result->profile =
        Profile::profileFromProtocolContactProfile(answer->profilesList().Get(0), profileFactory());
    // The contact is looked up by the id that was asked for, not by the one in the answer.
    setProfileOnStoredContact(contactRepository, result->profile, request.userId);
    return result;
}

std::shared_ptr<ProfilesLoadedResult> LoadProfilesHandler::handleOnSession(
    Session& session, const LoadProfilesRequest& request, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadProfiles(request.userIds),
                                  OMResponseRoot::profileLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<ProfilesLoadedResult>();
    // An empty answer is no error here, unlike in the single load: the loop does nothing and the
    // caller gets an empty list.
    for (const OMContactProfile& profile : answer->profilesList()) {
        result->profiles.push_back(
            Profile::profileFromProtocolContactProfile(profile, profileFactory()));
        // One answer covers several users, so each contact is found by the id of the profile just
        // built rather than by position in request.userIds.
        setProfileOnStoredContact(contactRepository, result->profiles.back(),
                                  result->profiles.back()->userId());
    }
    return result;
}

std::shared_ptr<OwnProfileLoadedResult> LoadOwnProfileHandler::handleOnSession(
    Session& session, const LoadOwnProfileRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadOwnProfile(),
                                  OMResponseRoot::ownProfileLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<OwnProfileLoadedResult>();
    // The user id is taken from the session holder rather than the answer; without a holder the
    // profile is built with no id.
    result->profile =
        UserProfile::fromProtocoleProfile(answer->profile(), userProfileFactory(),
                                          sessionHolder ? sessionHolder->userId() : std::nullopt);
    return result;
}

void UpdateProfileHandler::handleOnSession(Session& session, const UpdateProfileRequest& request,
                                           platform::Error* error) {
    const std::shared_ptr<Profile>& profile = request.profile;
    // A missing profile is reported through the error and nothing is sent; the fields below are
    // read straight from the pointer.
    if (!profile) {
        platform::setError(error, requestError(RequestError::InternalFailure,
                                               "a profile update without a profile"));
        return;
    }
    // All nine fields are sent, whether edited or not, so the given profile must hold the values
    // to keep as well as the new ones.
    session.request(
        *RequestBuilder::updateProfile(profile->nickName(), profile->firstName(),
                                       profile->lastName(), profile->status(),
                                       KTGUID::dataWithGUID(profile->photoId()), profile->country(),
                                       profile->city(), profile->company(), profile->jobTitle()),
        error);
}

std::shared_ptr<GuidResult> UpdateAvatarHandler::handleOnSession(Session& session,
                                                                 const UpdateAvatarRequest& request,
                                                                 platform::Error* error) {
    auto answer = session.request(*RequestBuilder::updateAvatar(request.avatar()),
                                  OMResponseRoot::avatarUpdatedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<GuidResult>();
    // The new photo id arrives as protocol bytes and is converted before it reaches the caller.
    result->guid = guidFromWire(answer->photoId());
    return result;
}

std::shared_ptr<AvatarLoadedResult> LoadAvatarHandler::handleOnSession(
    Session& session, const LoadAvatarRequest& request, platform::Error* error) {
    auto answer =
        session.request(*RequestBuilder::loadAvatar(KTGUID::dataWithGUID(request.photoId)),
                        OMResponseRoot::avatarLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<AvatarLoadedResult>();
    result->avatar = answer->photo();
    // The id is copied from the request, so the caller can tell which photo the bytes belong to.
    result->photoId = request.photoId;
    return result;
}
