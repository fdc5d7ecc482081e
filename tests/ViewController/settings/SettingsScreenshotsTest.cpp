// Not checks: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server
// (xvfb-run with QT_QPA_PLATFORM=xcb), the settings window's tabs in their states
// and the avatar views, for looking at.
#include "ViewController/Avatar/AvatarGridViewController.h"
#include "ViewController/Avatar/AvatarStatusViewController.h"
#include "ViewController/Avatar/AvatarViewController.h"
#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Settings/ProfileSettingsCellView.h"
#include "core/model/Email.h"
#include "core/model/ShortProfile.h"
#include "core/services/ManifestService.h"
#include "core/services/ManifestSettings.h"
#include "tests/ViewController/settings/SettingsFixture.h"
#include "toolkit/KTGUID.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using ombrel::testing::SettingsFixture;

// A photo of our own: a face-like disc on a gradient.
std::string samplePhoto() {
    // The image starts with undefined pixels, so the gradient fill has to cover the whole
    // rectangle before the disc is drawn.
    QImage image(160, 160, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ground(0, 0, 160, 160);
    ground.setColorAt(0, QColor(70, 130, 180));
    ground.setColorAt(1, QColor(30, 60, 110));
    painter.fillRect(image.rect(), ground);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 200, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(80, 64), 34, 40);
    // The second ellipse spans y 120 to 220, so the lower edge of the 160-pixel image cuts it off
    // and what remains looks like shoulders.
    painter.drawEllipse(QPointF(80, 170), 62, 50);
    // Painting must end before the image is read. The painter itself lives on until the function
    // returns, hence the explicit call.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class SettingsScreenshots : public SettingsFixture {
  protected:
    // The variable is read before the base set-up, so a run without a folder starts nothing of the
    // application. GTEST_SKIP returns from here, and the test body is then not run.
    void SetUp() override {
        folder_ = std::getenv("OMBREL_APP_SCREENSHOTS");
        if (folder_ == nullptr) {
            GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
        }
        SettingsFixture::SetUp();
    }
    // Copies the window's area from the screen instead of rendering the widget, so the frame is
    // included, and so is anything lying over the window at that moment.
    void shootWindow(const char* name) {
        settle();
        // The condition never holds, which makes this a plain wait of 300 ms with events still
        // handled, time for the display to catch up.
        processEventsUntil([] { return false; }, std::chrono::milliseconds(300));
        QWidget& shown = *app().window();
        const QRect area = shown.frameGeometry();
        // Window 0 stands for the whole screen, so the area is given by the position of the frame
        // and not by coordinates inside the window.
        const QPixmap shot =
            shown.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder_) + "/settings-" + name + ".png"))
            << name;
    }
    // Renders the widget through grab(), which needs no wait for the display and is not disturbed
    // by other windows.
    void shootWidget(QWidget& widget, const char* name) {
        settle();
        EXPECT_TRUE(
            widget.grab().save(QString::fromLocal8Bit(folder_) + "/avatars-" + name + ".png"));
    }

    // Belongs to the environment and is not freed here. It is null only in a skipped test, so the
    // two helpers use it without a check.
    const char* folder_ = nullptr;
};

TEST_F(SettingsScreenshots, TheTabs) {
    auto manifest = container().object<ManifestSettings>();
    // Chosen together with the manifest further down: build 1.9 against a current 1.10 gives the
    // version tab an update to show.
    manifest->buildVersion = "1.9";
    launch();
    app().window()->move(20, 20);
    app().editNetworkSettings(true);
    shootWindow("network-alone");
    window().networkSettingsViewController()->proxyMode();
    window().networkSettingsViewController()->useAuthentification()->setChecked(true);
    // setChecked() does not emit clicked, so the dependent fields are brought up to date by hand.
    window().networkSettingsViewController()->updateAuthentificationState();
    shootWindow("network-proxy");
    app().closeSideView();

    logInAsAlice();
    auto profile = ownProfile();
    auto emails = profile->emails();
    // One validated and one unvalidated address follow alice's own, so the table shows different
    // kinds of row. Row 1, the validated one, has its tools shot below.
    auto validated = Email::withAddress("mira.work@example.org");
    validated->setValidated(true);
    emails.push_back(validated);
    emails.push_back(Email::withAddress("mira@example.net"));
    profile->setEmails(emails);
    profile->setCity("Lyon");
    profile->setCompany("Tolvan & Co");
    app().editAvatar();
    shootWindow("profile");
    // Calling the handler directly keeps the picture independent of where the real pointer stands.
    window().profileSettingsViewController()->emailRow(1)->mouseEntered();
    shootWindow("profile-row-tools");
    window().profileSettingsViewController()->emailRow(1)->mouseExited();
    // Two characters, one fewer than the nick name's rule asks for.
    type(*window().profileSettingsViewController()->field("nickNameField"), "mi");
    window().profileSettingsViewController()->field("nickNameField")->validationCheck();
    shootWindow("profile-invalid-nickname");

    window().push("Authentication");
    auto& authentication = *window().authentificationSettingsViewController();
    shootWindow("authentication");
    type(*authentication.oldPasswordField(), kAlicePassword);
    type(*authentication.nwPasswordField(), "new-password");
    type(*authentication.confirmPasswordField(), "new-pass");
    shootWindow("authentication-mismatch");
    // These keys are added to the text already there: "new-pass" becomes "new-password", and the
    // mismatch of the last shot is gone.
    QTest::keyClicks(authentication.confirmPasswordField()->textfield(), "word");
    settle();
    // The password change is filled in but not sent, so Apply keeps the window open and shows its
    // notice.
    window().pushApply();
    shootWindow("authentication-attention");

    window().push("Audio");
    shootWindow("audio");

    window().push("Version");
    shootWindow("version");
    // The manifest is passed as text, so no server takes part in this shot.
    container().object<ManifestService>()->parseManifestData(
        "<?xml version=\"1.0\"?><ombrel><mac><versions minimal=\"1.0\" current=\"1.10\"/>"
        "<storeurl url=\"https://store.test/ombrel\"/></mac></ombrel>");
    window().versionSettingsViewController()->checkVersionAction();
    shootWindow("version-update");
    window().hidePopup();
    // With the manifest emptied there is no newer version to find, and the same check gives the
    // other popup.
    container().object<ManifestService>()->cleanManifest();
    window().versionSettingsViewController()->checkVersionAction();
    shootWindow("version-up-to-date");
}

TEST_F(SettingsScreenshots, TheAvatars) {
    launch();
    ombrel::testing::TestWindow page(QSize(520, 300));
    page.show();
    // A random user id keeps the made-up people apart. Without a photo neither a photo id nor a
    // picture is set, which leaves the views the initials.
    auto person = [&](const char* first, const char* last, bool photo) {
        auto made = container().object<ShortProfile>();
        made->setUserId(KTGUID::random());
        made->setFirstName(first);
        made->setLastName(last);
        if (photo) {
            made->setPhotoId(KTGUID::random());
            made->saveAvatar(samplePhoto());
        }
        return made;
    };
    // Held until the page goes, after them.
    std::vector<std::shared_ptr<void>> keep;
    auto caption = [&](const QString& text, int x, int y) {
        auto* label = new QLabel(text, &page);
        label->setGeometry(x, y, 110, 16);
        label->show();
    };
    const std::pair<int, bool> styles[] = {{0, true}, {1, true}, {0, false}, {1, false}};
    int x = 10;
    for (const auto& [style, photo] : styles) {
        auto* holder = new QWidget(&page);
        holder->setGeometry(x, 10, 100, 100);
        // The page is already on show, and Qt leaves children added after that hidden until they
        // are shown themselves.
        holder->show();
        auto view = std::make_shared<AvatarViewController>(style, *holder);
        view->setProfile(person("mira", "tolvan", photo));
        keep.push_back(view);
        caption(QString("%1, %2").arg(photo ? "photo" : "initials", style ? "bordered" : "plain"),
                x, 114);
        x += 120;
    }
    x = 10;
    for (int presence : {1, 2, 3, 0}) {
        auto status = std::make_shared<AvatarStatusViewController>(QRect(x, 140, 60, 40), &page);
        // Only presence 1 comes with a photo; the other three show their state beside initials.
        status->setProfile(person("ada", "lind", presence == 1));
        status->updatePresence(presence);
        status->show();
        keep.push_back(status);
        caption(QString("presence %1").arg(presence), x, 184);
        x += 80;
    }
    // The loop has left x at 330, so this view takes the fifth place in the same row.
    auto number = std::make_shared<AvatarStatusViewController>(QRect(x, 140, 60, 40), &page);
    number->setNumber(7);
    number->statusView()->hide();
    number->show();
    keep.push_back(number);
    caption("number", x, 184);
    x = 10;
    for (std::size_t count : {1u, 2u, 4u, 7u}) {
        auto grid = KTBaseViewController::make<AvatarGridViewController>(container());
        grid->setParent(&page);
        grid->setGeometry(x, 210, 60, 60);
        grid->show();
        AvatarGridViewController::Profiles people;
        for (std::size_t index = 0; index < count; ++index) {
            // The first person has the photo and the names alternate: a grid of four holds cy with
            // a photo, then bo, cy and bo with initials.
            people.push_back(person(index % 2 ? "bo" : "cy", "dahl", index == 0));
        }
        grid->setProfiles(people);
        keep.push_back(grid);
        caption(QString("grid of %1").arg(count), x, 274);
        x += 80;
    }
    shootWidget(page, "all");
}

}  // namespace
