// The avatar views over real short profiles, their files in the test's caches
// folder, and downloads from the stand-in.
#include "ViewController/Avatar/AvatarGridViewController.h"
#include "ViewController/Avatar/AvatarPictures.h"
#include "ViewController/Avatar/AvatarStatusViewController.h"
#include "ViewController/Avatar/AvatarViewController.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Contact.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ProfileResults.h"
#include "core/requests/ValueResults.h"
#include "core/services/ProfileService.h"
#include "requests/Request.pb.h"
#include "tests/ViewController/settings/SettingsFixture.h"
#include "toolkit/KTFileSystemConnector.h"
#include "toolkit/KTGUID.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using ombrel::testing::SettingsFixture;
using Root = OMRequestRoot;
namespace avatar = ombrel::ui::avatar;

// Exercises how avatars are drawn, cached, downloaded and laid out, using profiles built in memory
// and PNG images of one flat colour, so that a single pixel tells which picture is on show. The
// fixture launches the application and puts a 100 by 100 container into a host window for the
// views. A test hands a profile to a view, then looks at its image, its cached image and the files
// on disk. For a real download a photo is first uploaded as alice, and the id that comes back goes
// into the profile.
std::string pngBytes(const QColor& colour, int side = 80) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Taking the base pointer by value fixes the type stored in the any. any_cast matches the exact
// type alone, so an any holding a shared_ptr to the derived result would not be recognised by a
// receiver that asks for shared_ptr<ResponseBase>, as Listener does.
std::any asResult(std::shared_ptr<ResponseBase> result) {
    return std::any(std::move(result));
}

// Hears one result and keeps it.
class Listener : public KTAsyncRequestDelegate {
  public:
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier&,
                                           const std::any& result) override {
        // The pointer form of any_cast gives null on another type instead of throwing. A response
        // that is not a GuidResult leaves guid null as well, and the request still counts as done.
        if (const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result)) {
            guid = std::dynamic_pointer_cast<GuidResult>(*response);
        }
        done = true;
    }
    void requestWithIdDidFailWithError(const KTRequestIdentifier&,
                                       const platform::Error&) override {
        // A failure also ends the wait; guid stays null, which is how uploadPhoto tells it from a
        // success.
        done = true;
    }
    std::shared_ptr<GuidResult> guid;
    bool done = false;
};

class Presence : public AvatarStatusDelegate {
  public:
    void updateDelegatePresence(std::int32_t value) override { presences.push_back(value); }
    std::vector<std::int32_t> presences;
};

class AvatarViewsTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        launch();
        host_.resize(400, 300);
        // The host window owns the container and deletes it, so the plain pointer is valid as long
        // as host_ lives.
        container_ = new QWidget(&host_);
        container_->setGeometry(0, 0, 100, 100);
    }

    // Builds a profile that bears alice's user id whatever its names are. Without a photo id the
    // views have only the names to draw from.
    std::shared_ptr<ShortProfile> profile(const char* first, const char* last,
                                          OptionalGuid photo = std::nullopt) {
        auto made = container().object<ShortProfile>();
        made->setUserId(KTGUID::guidRef(kAliceId));
        made->setFirstName(first);
        made->setLastName(last);
        made->setPhotoId(photo);
        return made;
    }
    // The files of the caches folder's avatar folder, with their contents.
    std::map<std::string, std::string> avatarFiles() {
        // Comparing two of these maps notices a file that was added, removed or rewritten. A
        // folder that does not exist yet gives an empty map.
        std::map<std::string, std::string> files;
        const auto folder = *container().object<KTFileSystemConnector>()->completePathForFilePath("avatar");
        if (std::filesystem::exists(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[entry.path().filename().string()] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        }
        return files;
    }
    // Uploads a photo as alice and answers its photo id.
    OptionalGuid uploadPhoto(const std::string& bytes) {
        logInAsAlice();
        auto listener = std::make_shared<Listener>();
        container().object<ProfileService>()->changeAvatar(bytes, listener);
        // The helper returns a value, so a fatal assertion cannot be used here. After a timeout or
        // a failed upload it answers no id, and the caller has to check for that.
        EXPECT_TRUE(processEventsUntil([&] { return listener->done; }));
        return listener->guid ? listener->guid->guid : std::nullopt;
    }
    static QColor centre(const std::optional<QImage>& image) {
        // Without an image the answer is an invalid colour, which equals none of the colours the
        // tests expect.
        return image ? image->pixelColor(image->width() / 2, image->height() / 2) : QColor();
    }

    ombrel::testing::TestWindow host_;
    QWidget* container_ = nullptr;
};

TEST_F(AvatarViewsTest, TheInitialsOfNamesAndNickNames) {
    struct Case {
        QString first, last, initials;
    };
    // A missing name adds nothing, so "mira" alone gives "M" and two empty names give an empty
    // text. The last case shows that letters outside ASCII are raised to capitals too.
    for (const Case& c : {Case{"mira", "tolvan", "MT"}, Case{"mira", "", "M"},
                          Case{"", "tolvan", "T"}, Case{"", "", ""}, Case{"élodie", "ä", "ÉÄ"}}) {
        EXPECT_EQ(avatar::initialsOfNames(c.first, c.last), c.initials) << c.first.toStdString();
    }
    struct Nick {
        QString nick, initials;
    };
    // A nickname is split at runs of blanks and tabs, and its first two words count: "mira tolvan
    // berg" gives "MT". A single word gives its letter followed by a space, unlike the names
    // above, while blanks alone give an empty text.
    for (const Nick& c : {Nick{"mira", "M "}, Nick{"mira tolvan berg", "MT"},
                          Nick{"  mira \t  tolvan ", "MT"}, Nick{"", ""}, Nick{" \t  ", ""}}) {
        EXPECT_EQ(avatar::initialsOfNickName(c.nick), c.initials) << c.nick.toStdString();
    }
    const QImage drawn = avatar::drawText("MT", 136);
    EXPECT_EQ(drawn.size(), QSize(136, 136));
    // A pixel this close to the corner lies outside the letters, so it shows the background
    // colour.
    EXPECT_EQ(drawn.pixelColor(2, 2), ombrelLightGreyColor());
}

TEST_F(AvatarViewsTest, ShownInitialsLeaveTheAvatarFilesAsTheyWere) {
    const OptionalGuid photo = KTGUID::random();
    auto withPhoto = profile("Mira", "Tolvan", photo);
    ASSERT_TRUE(withPhoto->saveAvatar(pngBytes(Qt::red)));
    const auto before = avatarFiles();
    // The folder must hold something before the views are tried, or the later comparison would
    // pass by matching one empty map with another.
    ASSERT_EQ(before.size(), 2u);

    auto view = std::make_shared<AvatarViewController>(0, *container_);
    view->setProfile(withPhoto);
    view->loadInitialsWithNickName("mira tolvan");
    view->loadInitialsWithProfile(withPhoto);
    auto status = std::make_shared<AvatarStatusViewController>(QRect(0, 0, 60, 40), &host_);
    status->loadInitialsWithProfile(withPhoto);
    // A number is drawn in place of a picture, so it is held to the same rule as initials: nothing
    // may reach the avatar files.
    status->setNumber(7);
    EXPECT_EQ(avatarFiles(), before);
    EXPECT_EQ(withPhoto->loadAvatar({}), pngBytes(Qt::red)) << "the cached photo stays a photo";
    // The view is held by a shared pointer and is also a child of the host, which deletes its
    // children. Taking it out leaves one owner.
    status->setParent(nullptr);
}

TEST_F(AvatarViewsTest, AProfileWithoutPhotoShowsItsInitialsAndABorderedViewIsInset) {
    auto view = std::make_shared<AvatarViewController>(1, *container_);
    // The border is 2 wide on each side, so the image starts at (2, 2) and measures 100 - 2 * 2 =
    // 96.
    EXPECT_EQ(view->avatarImageView()->geometry(), QRect(2, 2, 96, 96));
    EXPECT_EQ(view->borderWidth(), 2.0);
    view->setProfile(profile("mira", "tolvan"));
    ASSERT_TRUE(view->avatarImageView()->image());
    // Initials are drawn at 136 by 136 whatever the size of the view, here 96 by 96, and are
    // scaled when shown.
    EXPECT_EQ(view->avatarImageView()->image()->size(), QSize(136, 136));
    EXPECT_FALSE(view->cachedImage()) << "drawn initials are not cached";
    auto plain = std::make_shared<AvatarViewController>(0, *container_);
    EXPECT_EQ(plain->avatarImageView()->geometry(), QRect(0, 0, 100, 100));
}

TEST_F(AvatarViewsTest, APhotoFromTheStandInIsShownAndSavedAndOneForAnotherPhotoIsDropped) {
    const OptionalGuid photo = uploadPhoto(pngBytes(QColor(0, 200, 0)));
    ASSERT_TRUE(photo);
    auto shown = profile("Alice", "A", photo);
    auto view = std::make_shared<AvatarViewController>(0, *container_);
    view->setProfile(shown);
    EXPECT_TRUE(view->isLoaded()) << "a download is under way";
    waitForRequests(Root::kLoadAvatarRequestFieldNumber, 1);
    // The journal entry only proves that the request arrived. The image is there once the answer
    // has been decoded, so the cache is awaited separately.
    ASSERT_TRUE(processEventsUntil([&] { return view->cachedImage().has_value(); }));
    EXPECT_FALSE(view->isLoaded());
    EXPECT_EQ(centre(view->avatarImageView()->image()), QColor(0, 200, 0));
    const std::string saved = std::filesystem::path(*shown->avatarFilePath()).filename().string();
    EXPECT_EQ(avatarFiles().count(saved), 1u) << "the downloaded photo is kept";

    auto other = std::make_shared<AvatarLoadedResult>();
    // A fresh id cannot match the profile's photo, as with an answer that arrives after the view
    // has moved on to another one. Calling the delegate method directly gives that order without
    // any timing.
    other->photoId = KTGUID::random();
    other->avatar = pngBytes(Qt::blue);
    view->requestWithIdDidSucceedWithResult(KTRequestIdentifier("LoadAvatar"), asResult(other));
    EXPECT_EQ(centre(view->avatarImageView()->image()), QColor(0, 200, 0)) << "dropped";

    auto bad = std::make_shared<AvatarLoadedResult>();
    // This one carries the right photo id, so it gets past the id check and only its unreadable
    // bytes can keep it from being shown.
    bad->photoId = photo;
    bad->avatar = "not an image";
    view->requestWithIdDidSucceedWithResult(KTRequestIdentifier("LoadAvatar"), asResult(bad));
    EXPECT_EQ(centre(view->avatarImageView()->image()), QColor(0, 200, 0))
        << "a bad image changes nothing";
}

TEST_F(AvatarViewsTest, LoadBigShowsTheThumbnailThenTheFullImageAndTheSameProfileReloadsNothing) {
    const OptionalGuid photo = KTGUID::random();
    auto shown = profile("Mira", "Tolvan", photo);
    // The side of 120 differs from the 80 that pngBytes uses by default, and it lets the full
    // image be known by its width.
    ASSERT_TRUE(shown->saveAvatar(pngBytes(Qt::red, 120)));
    auto view = std::make_shared<AvatarViewController>(0, *container_);
    // Set before the profile, since handing over the profile is what starts the loading.
    view->setLoadBig(true);
    view->setProfile(shown);
    view->loadThumbnailAvatarView();
    ASSERT_TRUE(view->cachedImage());
    EXPECT_EQ(view->cachedImage()->width(), 120) << "the full image follows the thumbnail";
    view->setProfile(shown);
    // Gives a stray request time to reach the server; without it a count of zero would prove
    // nothing.
    idle();
    EXPECT_EQ(received(Root::kLoadAvatarRequestFieldNumber), 0u);
}

TEST_F(AvatarViewsTest, APresenceViewPlacesItsImageAndBarAndColoursThePresence) {
    auto status = std::make_shared<AvatarStatusViewController>(QRect(0, 0, 60, 40), &host_);
    // In a frame of 60 by 40 the image is a square of side 40, centred at (60 - 40) / 2 = 10. The
    // bar is 6 wide and ends at the right edge, so it starts at 60 - 6 = 54.
    EXPECT_EQ(status->avatarImageView()->geometry(), QRect(10, 0, 40, 40));
    EXPECT_EQ(status->statusView()->geometry(), QRect(54, 0, 6, 40));
    // Values 1 to 3 have colours of their own. The others tried, 0, 4 and a negative one, fall
    // back to dark grey.
    const std::pair<int, QColor> colours[] = {
        {1, ombrelGreenColor()},    {2, ombrelYellowColor()},   {3, ombrelRedColor()},
        {0, ombrelDarkGreyColor()}, {4, ombrelDarkGreyColor()}, {-7, ombrelDarkGreyColor()}};
    for (const auto& [presence, colour] : colours) {
        status->updatePresence(presence);
        EXPECT_EQ(status->statusView()->myColor(), colour) << presence;
    }

    auto presence = std::make_shared<Presence>();
    // Must come before setContact, which reports the contact's presence to the delegate. Reading
    // back() below needs at least one report.
    status->setDelegate(presence);
    auto contact = container().object<Contact>();
    contact->setUserId(KTGUID::guidRef(kAliceId));
    auto shortProfile = container().object<Profile>();
    shortProfile->setFirstName("Mira");
    contact->setProfile(shortProfile);
    contact->setPresence(2);
    status->setContact(contact);
    // Giving the view a contact hides the bar, yet the bar still takes the colour of presence 2.
    EXPECT_TRUE(status->statusView()->isHidden());
    EXPECT_EQ(presence->presences.back(), 2);
    EXPECT_EQ(status->statusView()->myColor(), ombrelYellowColor());
    EXPECT_EQ(status->profile(), contact->profile());
    // The contact's profile has no photo id, so the thumbnail is the default picture and not the
    // initials.
    status->loadThumbnailAvatarView();
    ASSERT_TRUE(status->avatarImageView()->image());
    EXPECT_EQ(status->avatarImageView()->image()->size(),
              ombrel::ui::imageNamed("defaultavatar.png").size());
    status->setParent(nullptr);
}

TEST_F(AvatarViewsTest, GridsOfOneTwoFourAndSevenAndAClearedGridOfTwo) {
    struct Case {
        std::size_t count;
        std::vector<QRect> frames;
    };
    // The grid measures 60 by 60: one avatar fills it, two take halves of 30 by 60, and four take
    // quarters of 30 by 30. Seven people get the same four places as four people do.
    const Case cases[] = {
        {1, {QRect(0, 0, 60, 60)}},
        {2, {QRect(0, 0, 30, 60), QRect(30, 0, 30, 60)}},
        {4,
         {QRect(0, 0, 30, 30), QRect(30, 0, 30, 30), QRect(0, 30, 30, 30), QRect(30, 30, 30, 30)}},
        {7,
         {QRect(0, 0, 30, 30), QRect(30, 0, 30, 30), QRect(0, 30, 30, 30), QRect(30, 30, 30, 30)}},
    };
    for (const Case& c : cases) {
        auto grid = KTBaseViewController::make<AvatarGridViewController>(container());
        grid->setParent(&host_);
        grid->setGeometry(0, 0, 60, 60);
        grid->setGridType(2);
        AvatarGridViewController::Profiles people;
        for (std::size_t index = 0; index < c.count; ++index) {
            people.push_back(profile("P", std::to_string(index).c_str()));
        }
        grid->setProfiles(people);
        for (std::size_t index = 0; index < 4; ++index) {
            AvatarStatusViewController* placed = grid->avatar(index);
            // An avatar must exist exactly where a frame is expected. With two people, places 0
            // and 1 are filled while 2 and 3 answer null, and the loop skips those before reading
            // their geometry.
            ASSERT_EQ(placed != nullptr, index < c.frames.size()) << c.count << " " << index;
            if (!placed) {
                continue;
            }
            EXPECT_EQ(placed->geometry(), c.frames[index]) << c.count << " " << index;
            // The radius is half the width, so a square of 60 gets 30 and becomes a circle, while
            // a half of 30 by 60 gets 15 and keeps straight sides.
            EXPECT_EQ(placed->cornerRadius(), c.frames[index].width() / 2.0);
            EXPECT_TRUE(placed->statusView()->isHidden());
            EXPECT_EQ(placed->parentWidget(), grid->contentView());
        }
        if (c.count == 7) {
            // With more people than places, the first three keep their faces. The fourth place has
            // no profile and gets a drawn image that stands for the rest.
            EXPECT_EQ(grid->avatar(2)->profile(), people[2]);
            EXPECT_EQ(grid->avatar(3)->profile(), nullptr) << "the fourth shows the number";
            EXPECT_TRUE(grid->avatar(3)->avatarImageView()->image());
        }
        if (c.count == 4) {
            // An empty list and no list differ: the first changes nothing, and only the second
            // takes the avatars away.
            grid->setProfiles(AvatarGridViewController::Profiles{});
            EXPECT_TRUE(grid->avatar(0)) << "an empty list leaves the avatars";
            grid->setProfiles(std::nullopt);
            EXPECT_FALSE(grid->avatar(0));
            // Filling the cleared grid lays it out anew for two, with nothing left over from the
            // earlier four quarters.
            grid->setProfiles(AvatarGridViewController::Profiles{people[0], people[1]});
            EXPECT_EQ(grid->avatar(0)->geometry(), QRect(0, 0, 30, 60));
            EXPECT_EQ(grid->avatar(1)->geometry(), QRect(30, 0, 30, 60));
            EXPECT_FALSE(grid->avatar(2));
        }
        grid->setParent(nullptr);
    }
}

}  // namespace
