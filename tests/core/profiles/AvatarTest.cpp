// Avatars against the stand-in and in a temporary caches folder: the upload, the
// download on a one-shot connection, the two cache files, the cancelled download,
// and bytes that are no image within the limits, which are never kept.
#include "core/connection/ConnectionErrors.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ProfileResults.h"
#include "core/requests/ValueResults.h"
#include "core/services/AvatarImage.h"
#include "core/services/AvatarImageSettings.h"
#include "requests/Request.pb.h"
#include "server/ServerScript.h"
#include "tests/core/profiles/ProfilesFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Checks how avatar images are uploaded, downloaded, scaled, cached and refused, with lowered size
// limits and a caches folder that belongs to the test. A profile with a photo id looks for its
// image in memory, then in the two files of the caches folder, and only then downloads it and
// tells the delegate. Several tests therefore need no log-in: they save images through the profile
// or upload them from a second session. The helpers list and read the cache files directly, so the
// tests see the disk and not just what the profile reports.
constexpr int kLoadAvatar = OMRequestRoot::kLoadAvatarRequestFieldNumber;

class AvatarTest : public ProfilesFixture {
  protected:
    void SetUp() override {
        // The limits are lowered to 65,536 bytes and 1,048,576 pixels so that small test images
        // can exceed them. They are registered before the base set-up, so objects created from
        // then on find this instance.
        limits->maximumImageBytes = 64 * 1024;
        limits->maximumPixels = 1024 * 1024;
        container().registerInstance(limits);
        ProfilesFixture::SetUp();
    }

    // The profile is built by hand with alice's id, so the cache tests need no answer from the
    // server. The photo id may be absent.
    std::shared_ptr<ShortProfile> aliceWithPhoto(std::optional<KTGUID> photoId) {
        auto profile = object<ShortProfile>();
        profile->setUserId(KTGUID::guidRef(kAliceId));
        profile->setPhotoId(photoId);
        return profile;
    }

    fs::path avatarFolder() const { return folder() / "cache" / "ombrel" / "avatar"; }
    std::vector<std::string> avatarFiles() const {
        std::vector<std::string> names;
        // A folder that does not exist yet counts as empty; iterating over it would throw.
        if (fs::exists(avatarFolder())) {
            for (const auto& entry : fs::directory_iterator(avatarFolder())) {
                names.push_back(entry.path().filename().string());
            }
        }
        // The order of a directory iteration is unspecified. After sorting, a name comes just
        // before the same name with "_t", as the tests expect.
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string read(const fs::path& path) {
        // Binary mode keeps each byte as it is, and a file that cannot be opened reads as an empty
        // string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Uploads `image` as alice's avatar from a session of her own; the photo id.
    std::optional<KTGUID> uploadFromAnotherSession(const std::string& image) {
        // The upload goes through a second session, so the client under test stays logged out with
        // nothing cached.
        auto other = secondSession();
        auto answer = other->request([&](OMRequest& request) {
            request.MutableExtension(OMRequestRoot::update_avatar_request)->set_photo(image);
        });
        // A missing answer and an answer of another kind both give no id, so callers assert before
        // using it.
        if (!answer || !answer->HasExtension(OMResponseRoot::avatar_updated_response)) {
            return std::nullopt;
        }
        return KTGUID::guidWithData(
            answer->GetExtension(OMResponseRoot::avatar_updated_response).photo_id());
    }

    std::shared_ptr<AvatarImageSettings> limits = std::make_shared<AvatarImageSettings>();
};

TEST_F(AvatarTest, TheThumbnailFitsIntoItsSquareKeepingItsProportions) {
    // One factor serves both sides and makes the longer one 48. 100x50 gives 0.48 and so 48x24;
    // 10x20 is enlarged by 2.4 to 24x48. For 1000x1 the height would be 0.048 and is held at 1,
    // since an image needs at least one row.
    for (auto [width, height, thumbWidth, thumbHeight] :
         {std::tuple{100, 50, 48, 24}, {10, 20, 24, 48}, {48, 48, 48, 48}, {1000, 1, 48, 1}}) {
        auto thumbnail = AvatarImage::thumbnail(png(width, height), *limits);
        ASSERT_TRUE(thumbnail) << width << "x" << height;
        auto pixels = AvatarImage::decode(*thumbnail, *limits);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(pixels->width, thumbWidth);
        EXPECT_EQ(pixels->height, thumbHeight);
    }
}

TEST_F(AvatarTest, AnUploadAnswersTheNewPhotoId) {
    logInAlice();
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    object<ProfileService>()->changeAvatar(png(16, 16), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }));
    ASSERT_TRUE(delegate->last().succeeded());
    auto photoId = delegate->last().resultAs<GuidResult>()->guid;
    ASSERT_TRUE(photoId);
    // The profile is loaded after the upload, so this compares the id in the answer with the one
    // the server has stored.
    EXPECT_EQ(loadOwnProfile()->photoId(), photoId) << "the server's profile names it";
}

TEST_F(AvatarTest, ADownloadGoesOverAOneShotConnectionWithoutLogIn) {
    const std::string image = png(20, 10);
    std::optional<KTGUID> photoId = uploadFromAnotherSession(image);
    ASSERT_TRUE(photoId);
    // The count is taken after the upload, so the second session's connection is already included.
    const std::size_t connectionsBefore = server().journal().connectionCount();

    auto profile = aliceWithPhoto(photoId);
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    // The call returns nothing but starts the download, whose result comes later through the
    // delegate.
    EXPECT_FALSE(profile->loadAvatar(delegate)) << "nothing in memory or on disk yet";
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }));
    ASSERT_TRUE(delegate->last().succeeded()) << delegate->last().error->description;
    auto loaded = delegate->last().resultAs<AvatarLoadedResult>();
    EXPECT_EQ(loaded->avatar, image);
    EXPECT_EQ(loaded->photoId, photoId);

    auto requests = server().journal().entriesOfKind(kLoadAvatar);
    ASSERT_EQ(requests.size(), 1u);
    // The check relies on connections being numbered upward: an id above the earlier count belongs
    // to one opened since.
    EXPECT_GT(requests[0].connectionId, connectionsBefore) << "a connection of its own";
    // The connection has to close once the image is delivered, and the line below shows that no
    // user session was opened for it.
    EXPECT_TRUE(server().journal().waitUntilClosed(requests[0].connectionId));
    EXPECT_FALSE(object<UserSessionHolder>()->isConnected());
}

TEST_F(AvatarTest, SavingWritesTheImageAndAThumbnailAndLaterLoadsComeFromMemory) {
    const KTGUID photo = KTGUID::random();
    auto profile = aliceWithPhoto(photo);
    const std::string image = png(120, 60);
    ASSERT_TRUE(profile->saveAvatar(image));

    // The file name is the user id, an underscore and the photo id; the thumbnail adds "_t". A new
    // photo id therefore means new names.
    const std::string full = std::string(kAliceId) + "_" + photo.string();
    EXPECT_EQ(avatarFiles(), (std::vector<std::string>{full, full + "_t"}));
    EXPECT_EQ(read(avatarFolder() / full), image);
    auto thumbnail = AvatarImage::decode(read(avatarFolder() / (full + "_t")), *limits);
    ASSERT_TRUE(thumbnail);
    // The scale is 48 / 120 = 0.4, so 120x60 becomes 48x24.
    EXPECT_EQ(thumbnail->width, 48);
    EXPECT_EQ(thumbnail->height, 24);

    // Another photo id: one pair of files is left, the new one's.
    const KTGUID next = KTGUID::random();
    // Only the id changes here; the save that follows writes the new pair and removes the old one,
    // leaving two files and not four.
    profile->setPhotoId(next);
    const std::string nextImage = png(40, 40);
    ASSERT_TRUE(profile->saveAvatar(nextImage));
    const std::string nextFull = std::string(kAliceId) + "_" + next.string();
    EXPECT_EQ(avatarFiles(), (std::vector<std::string>{nextFull, nextFull + "_t"}));

    // A new object reads the files once, then keeps the images in memory.
    auto again = aliceWithPhoto(next);
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    EXPECT_EQ(again->loadAvatar(delegate), nextImage);
    EXPECT_TRUE(again->loadAvatarThumbnail(delegate));
    // With the files gone, the same answers below can only come from the images kept in memory.
    fs::remove_all(avatarFolder());
    EXPECT_EQ(again->loadAvatar(delegate), nextImage);
    EXPECT_TRUE(again->loadAvatarThumbnail(delegate));
    // The pause gives an unwanted download time to show up. Images found locally are returned
    // directly, so the delegate is not told.
    runFor(100ms);
    EXPECT_EQ(delegate->count(), 0u);
    EXPECT_TRUE(server().journal().entriesOfKind(kLoadAvatar).empty());
}

TEST_F(AvatarTest, ACancelledDownloadEndsWith130BeforeItsTurnAndSendsNothing) {
    auto profile = aliceWithPhoto(KTGUID::random());
    // The profile's queue is busy with a slow download first.
    server().script().set(kLoadAvatar, {ombrel::server::RequestAction::Kind::Delay, 400ms, {}, 1});
    // The slow request asks for another photo and goes through the profile's own executor, so it
    // takes the queue that loadAvatar uses.
    auto slow = std::make_shared<LoadAvatarRequest>();
    slow->photoId = KTGUID::random();
    auto first = std::make_shared<RecordingRequestDelegate>();
    profile->executor->dispatchBaseAsync(slow, first);
    // Once the server has the slow request the queue is known to be busy; without this wait the
    // second download might start first.
    ASSERT_TRUE(server().journal().waitForKind(kLoadAvatar, 1));

    auto delegate = std::make_shared<RecordingRequestDelegate>();
    profile->loadAvatar(delegate);
    // The cancellation comes while the download is still queued behind the slow one.
    profile->cancelLoadAvatar();
    EXPECT_TRUE(log().contains("cancel load avatar"));
    // The cancelled request still answers its delegate, so both outcomes are awaited.
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1 && first->count() == 1; }));
    ASSERT_FALSE(delegate->last().succeeded());
    EXPECT_EQ(delegate->last().error->domain, RequestErrorDomain);
    EXPECT_EQ(delegate->last().error->code, static_cast<int>(RequestError::Rejected));
    runFor(100ms);
    // The one entry is the slow download. The pause before it would let a late request from the
    // cancelled one appear.
    EXPECT_EQ(server().journal().entriesOfKind(kLoadAvatar).size(), 1u);
}

// A PNG whose header announces `width` × `height` pixels, with no pixels behind it.
std::string pngHeaderAnnouncing(std::uint32_t width, std::uint32_t height) {
    // This literal contains no zero byte, so it can be assigned without a length.
    std::string image = "\x89PNG\r\n\x1a\n";
    // PNG stores its numbers with the highest byte first, so the shifts run from 24 down to 0:
    // 100000 becomes 00 01 86 a0.
    auto be32 = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            image.push_back(static_cast<char>((value >> shift) & 0xff));
        }
    };
    // The length of the header data: 4 bytes of width, 4 of height and the 5 bytes added below.
    be32(13);
    image += "IHDR";
    be32(width);
    be32(height);
    // The length has to be given, because the literal contains zero bytes and would otherwise end
    // after the second one.
    image += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // the checksum, unchecked by the header reader
    return image;
}

TEST_F(AvatarTest, HostileBytesAreNeverKeptNorWritten) {
    const std::string good = png(64, 64);
    // Each case fails for a reason of its own. 2048x1024 is 2,097,152 pixels, twice the limit;
    // 100000x100000 is a product that does not fit into 32 bits; 200x200 is well below the pixel
    // limit and fails by its bytes alone.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"not an image", "hello, this is not an image at all"},
        {"empty", ""},
        {"a header announcing 100 000 x 100 000 pixels", pngHeaderAnnouncing(100000, 100000)},
        {"more pixels than the cap", pngHeaderAnnouncing(2048, 1024)},
        {"over the size cap", png(200, 200, true)},
    };
    // The index points at the last case, so it has to follow when cases are added or moved. The
    // check makes sure that the generated image really is larger than the byte limit.
    ASSERT_GT(cases[5].bytes.size(), limits->maximumImageBytes);
    for (const auto& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        EXPECT_FALSE(AvatarImage::isImage(hostile.bytes, *limits));
        // A new photo id for each case keeps an image remembered for one from answering for the
        // next.
        auto profile = aliceWithPhoto(KTGUID::random());
        EXPECT_FALSE(profile->saveAvatar(hostile.bytes));
        EXPECT_FALSE(profile->saveAvatarThumbnail(hostile.bytes));
        EXPECT_TRUE(avatarFiles().empty());

        // The same bytes found in the caches folder count as no file.
        fs::create_directories(avatarFolder());
        // The file gets exactly the name the profile looks for, so a refusal below is due to its
        // contents and not to a missing file.
        std::ofstream(avatarFolder() / fs::path(*profile->avatarFilePath()).filename(),
                      std::ios::binary)
            << hostile.bytes;
        std::ofstream(avatarFolder() / fs::path(*profile->avatarThumbnailFilePath()).filename(),
                      std::ios::binary)
            << hostile.bytes;
        auto delegate = std::make_shared<RecordingRequestDelegate>();
        // A file that does not pass is treated like no file, so this call can start a download; it
        // is cancelled below before the next case.
        EXPECT_FALSE(profile->loadAvatar(delegate));
        EXPECT_FALSE(profile->loadAvatarThumbnail(delegate));
        profile->cancelLoadAvatar();
        // The folder is removed so that the next case's check for no files starts from an empty
        // state.
        fs::remove_all(avatarFolder());
    }
}

}  // namespace
}  // namespace ombrel::testing
