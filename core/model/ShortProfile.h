#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/services/AvatarImageSettings.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObject.h"
#include "toolkit/KTFileSystemConnector.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTRequestIdentifier.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

using OptionalGuid = std::optional<KTGUID>;

// A user's public identity, and the owner of that user's avatar. The avatar is
// kept as encoded image bytes: in memory, in two files of the caches folder (the
// full image and a PNG thumbnail fitted into 48 × 48 pixels, named after the user
// id and the photo id) and, when missing, fetched from the server. Bytes from the
// server or from a file count only when they decode as an image within the limits
// of AvatarImageSettings; anything else is treated as absent and never written.
//
// Identified by the text of its user id, fixed at the first use. The avatar
// operations run on the main thread, where screens call them.
#define SHORT_PROFILE_PROPERTIES(X)                                         \
    X(OptionalGuid, userId, UserId)                                         \
    X(std::string, nickName, NickName) X(std::string, firstName, FirstName) \
        X(std::string, lastName, LastName) X(OptionalGuid, photoId, PhotoId)
class ShortProfile : public KTBusinessObject {
    KT_BUSINESS_OBJECT(ShortProfile, KTBusinessObject, SHORT_PROFILE_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static void declareInjections(platform::di::Injections<ShortProfile>& in) {
        in.property("executor", &ShortProfile::executor);
        in.property("filesystemConnector", &ShortProfile::filesystemConnector);
        in.property("avatarSettings", &ShortProfile::avatarSettings);
    }

    // Fills `profile` (a new object from the container) from the message: the GUIDs
    // from their 16 wire bytes, none when absent, short or zero.
    static std::shared_ptr<ShortProfile> shortProfileFromProtocolShortProfile(
        const OMShortProfile& message, std::shared_ptr<ShortProfile> profile);

    KTIdentifierValue identifier() override;

    // YES when both user ids have the same text: an equality test, not an order.
    bool compare(const ShortProfile& other) const;

    // The full image, from memory or the file; otherwise the download starts, the
    // delegate hears its AvatarLoadedResult, and the image of an earlier photo id
    // (or none) is answered meanwhile.
    std::optional<std::string> loadAvatar(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The thumbnail in memory (whatever the photo id), or from its file; otherwise
    // the same download starts and none is answered.
    std::optional<std::string> loadAvatarThumbnail(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Keeps `image` as the user's avatar: removes the user's earlier files, writes
    // the full image and its thumbnail. NO, with nothing kept or written, when the
    // bytes are no image within the limits; NO too when a file cannot be written.
    bool saveAvatar(const std::string& image);
    // Writes the thumbnail of `image` alone.
    bool saveAvatarThumbnail(const std::string& image);
    // Calls off the download last started here, if any.
    void cancelLoadAvatar();

    // "avatar/<user id>_<photo id>" and the same with "_t"; "none" stands for a
    // missing photo id. None without a user id.
    std::optional<std::string> avatarFilePath() const;
    std::optional<std::string> avatarThumbnailFilePath() const;

    std::vector<std::string> excludedKeyPathForUpdate() const override;

    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<KTFileSystemConnector> filesystemConnector;
    std::shared_ptr<AvatarImageSettings> avatarSettings;

  protected:
    // Copies the GUIDs and names of `message` into this profile.
    void applyShortProfile(const OMShortProfile& message);

  private:
    std::optional<std::string> readAvatarFile(const std::optional<std::string>& path) const;
    void startAvatarDownload(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    bool writeThumbnail(const std::optional<std::string>& thumbnail);
    const AvatarImageSettings& limits() const;

    mutable std::mutex avatarMutex_;  // guards the cached images and the download
    std::optional<std::string> cachedImage_;
    std::optional<std::string> cachedThumbnail_;
    OptionalGuid cachedImageId_;
    std::optional<KTRequestIdentifier> loadAvatarIdentifier_;
    bool identifierFixed_ = false;  // under avatarMutex_
};

// The GUID of 16 wire bytes; none when absent, short or zero.
OptionalGuid guidFromWire(const std::string& wire);
