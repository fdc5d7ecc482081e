/*
 * Fills a short profile from the protocol and supplies its avatar from memory, then from a file,
 * then by a download. Both loaders follow that path, and the save methods fill the same cache and
 * files. The cached images, the photo id stored with them and the pending download's identifier
 * are shared under avatarMutex_, which is released before files are read or written and before
 * requests are dispatched or cancelled.
 */
#include "core/model/ShortProfile.h"

#include "core/requests/ProfileRequests.h"
#include "core/services/AvatarImage.h"
#include "platform/log/Log.h"

namespace {

constexpr std::string_view kTag = "ShortProfile";
constexpr std::string_view kAvatarFolder = "avatar";

std::string guidText(const OptionalGuid& guid) {
    return guid ? guid->string() : std::string("none");
}

}  // namespace

// An all-zero id counts as no id, so callers have a single test for absence.
OptionalGuid guidFromWire(const std::string& wire) {
    OptionalGuid guid = KTGUID::guidWithData(wire);
    if (guid && guid->isZero()) {
        return std::nullopt;
    }
    return guid;
}

std::shared_ptr<ShortProfile> ShortProfile::shortProfileFromProtocolShortProfile(
    const OMShortProfile& message, std::shared_ptr<ShortProfile> profile) {
    profile->applyShortProfile(message);
    return profile;
}

void ShortProfile::applyShortProfile(const OMShortProfile& message) {
    setUserId(guidFromWire(message.userId()));
    setPhotoId(guidFromWire(message.photoId()));
    setNickName(message.nickname());
    setFirstName(message.firstname());
    setLastName(message.lastname());
}

// The first call settles the identifier: with a user id it becomes that id's text, without one the
// base class's identifier stays. A user id set later no longer changes it, so set the id before
// the object is first looked up by identifier.
KTIdentifierValue ShortProfile::identifier() {
    {
        std::lock_guard lock(avatarMutex_);
        if (!identifierFixed_) {
            identifierFixed_ = true;
            if (userId_) {
                setIdentifier(userId_->string());
            }
        }
    }
    return KTBusinessObject::identifier();
}

// Only the user ids count; profiles with different names or photos still match.
bool ShortProfile::compare(const ShortProfile& other) const {
    return KTGUID::stringWithCFUUIDRef(userId()) == KTGUID::stringWithCFUUIDRef(other.userId());
}

std::vector<std::string> ShortProfile::excludedKeyPathForUpdate() const {
    return {"executor", "filesystemConnector"};
}

const AvatarImageSettings& ShortProfile::limits() const {
    // Static, so the returned reference stays valid after the call.
    static const AvatarImageSettings defaults;
    return avatarSettings ? *avatarSettings : defaults;
}

std::optional<std::string> ShortProfile::avatarFilePath() const {
    if (!userId()) {
        return std::nullopt;
    }
    // User U with photo P gives "avatar/U_P", or "avatar/U_none" without a photo. A new photo id
    // thus leads to a new name, and the old file is not mistaken for it.
    return std::string(kAvatarFolder) + "/" + userId()->string() + "_" + guidText(photoId());
}

std::optional<std::string> ShortProfile::avatarThumbnailFilePath() const {
    std::optional<std::string> path = avatarFilePath();
    if (path) {
        *path += "_t";
    }
    return path;
}

std::optional<std::string> ShortProfile::readAvatarFile(
    const std::optional<std::string>& path) const {
    if (!path || !filesystemConnector) {
        return std::nullopt;
    }
    std::optional<std::string> bytes = filesystemConnector->loadImageFromPath(*path);
    // Dropping the bytes here makes the loaders go on to the download, as if the file did not
    // exist.
    if (bytes && !AvatarImage::isImage(*bytes, limits())) {
        // A damaged or foreign file: as good as none, the server has the image.
        platform::log::warning(kTag, "avatar file is no image, ignored: " + *path);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> ShortProfile::loadAvatar(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // Read once, so that the id tested against the cache is also the one stored with the image.
    const OptionalGuid photo = photoId();
    {
        std::lock_guard lock(avatarMutex_);
        if (cachedImage_ && cachedImageId_ == photo) {
            return cachedImage_;
        }
    }
    if (std::optional<std::string> file = readAvatarFile(avatarFilePath())) {
        std::lock_guard lock(avatarMutex_);
        cachedImage_ = file;
        cachedImageId_ = photo;
        return file;
    }
    startAvatarDownload(delegate);
    // While the download is under way the caller gets the image cached for an earlier photo id, if
    // there is one.
    std::lock_guard lock(avatarMutex_);
    return cachedImage_;
}

std::optional<std::string> ShortProfile::loadAvatarThumbnail(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    {
        std::lock_guard lock(avatarMutex_);
        if (cachedThumbnail_) {
            return cachedThumbnail_;
        }
    }
    if (std::optional<std::string> file = readAvatarFile(avatarThumbnailFilePath())) {
        std::lock_guard lock(avatarMutex_);
        cachedThumbnail_ = file;
        cachedImageId_ = photoId();
        return file;
    }
    startAvatarDownload(delegate);
    return std::nullopt;
}

void ShortProfile::startAvatarDownload(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // Without an executor nothing is sent.
    if (!executor) {
        return;
    }
    auto request = std::make_shared<LoadAvatarRequest>();
    request->photoId = photoId();
    {
        std::lock_guard lock(avatarMutex_);
        // Stored before the dispatch, so that cancelLoadAvatar can find the request as soon as it
        // is out. A second download replaces the identifier, and only the latest can be cancelled.
        loadAvatarIdentifier_ = request->requestIdentifier();
    }
    executor->dispatchBaseAsync(request, delegate);
}

bool ShortProfile::saveAvatar(const std::string& image) {
    // Making the thumbnail first doubles as the check of the image: if it fails, the cache and the
    // existing files are untouched.
    std::optional<std::string> thumbnail = AvatarImage::thumbnail(image, limits());
    if (!thumbnail) {
        platform::log::warning(kTag, "refused to save an avatar that is no image");
        return false;
    }
    {
        // The cache is filled before the path is checked, so a false result further down means
        // that the files were not fully written, while the image is still held in memory.
        std::lock_guard lock(avatarMutex_);
        cachedImage_ = image;
        cachedImageId_.reset();
    }
    std::optional<std::string> path = avatarFilePath();
    if (!path || !filesystemConnector) {
        return false;
    }
    // At most one pair of files per user: those of earlier photo ids go.
    filesystemConnector->removeAtPath(kAvatarFolder, userId()->string());
    // The save must follow the removal, since the new file's name starts with the same user id.
    if (!filesystemConnector->saveImage(image, *path)) {
        return false;
    }
    return writeThumbnail(thumbnail);
}

bool ShortProfile::saveAvatarThumbnail(const std::string& image) {
    std::optional<std::string> thumbnail = AvatarImage::thumbnail(image, limits());
    if (!thumbnail) {
        return false;
    }
    return writeThumbnail(thumbnail);
}

// The thumbnail must hold a value, which both callers check beforehand. It is cached even when
// writing the file fails.
bool ShortProfile::writeThumbnail(const std::optional<std::string>& thumbnail) {
    {
        std::lock_guard lock(avatarMutex_);
        cachedThumbnail_ = thumbnail;
        cachedImageId_ = photoId();
    }
    std::optional<std::string> path = avatarThumbnailFilePath();
    return path && filesystemConnector && filesystemConnector->saveImage(*thumbnail, *path);
}

void ShortProfile::cancelLoadAvatar() {
    std::optional<KTRequestIdentifier> download;
    {
        std::lock_guard lock(avatarMutex_);
        // Taking the identifier out under the lock makes a repeated call do nothing. The
        // cancellation itself runs after the lock is released, so code it triggers can take
        // avatarMutex_ without a deadlock.
        download = std::exchange(loadAvatarIdentifier_, std::nullopt);
    }
    if (download) {
        download->cancelRequest();
        platform::log::info(kTag, "cancel load avatar");
    }
}
