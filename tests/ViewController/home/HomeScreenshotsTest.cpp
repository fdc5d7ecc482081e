// Not checks: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server
// (xvfb-run with QT_QPA_PLATFORM=xcb), the home screen on each tab with its bar, its
// pickers, panels, banner and popups, and the incoming-call popup, for looking at.
#include "ViewController/App/MyWindow.h"
#include "ViewController/Conference/InvitationForConferenceViewController.h"
#include "ViewController/Contacts/GroupListViewController.h"
#include "ViewController/Contacts/PresenceListViewCell.h"
#include "ViewController/Contacts/PresenceListViewController.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/Group.h"
#include "core/model/GroupId.h"
#include "core/model/Invitation.h"
#include "tests/ViewController/home/HomeFixture.h"
#include "toolkit/KTGUID.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::HomeFixture;

// Instead of checking behaviour, the tests here drive the home screen into one state after another
// and save a picture of each. What can fail is the setup, an assertion on a missing popup window,
// or a save that doesn't work.
class HomeScreenshots : public HomeFixture {
  protected:
    // A popup that times out closes and its window is deleted. A minute leaves room for the wait
    // for the name and for the shot, which both use the raw window pointer.
    HomeScreenshots() { incomingCall->ringingTimeout = 60s; }

    void SetUp() override {
        folder_ = std::getenv("OMBREL_APP_SCREENSHOTS");
        if (folder_ == nullptr) {
            // GTEST_SKIP returns from SetUp at once, so the base's SetUp below doesn't run and
            // googletest leaves the test body out.
            GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
        }
        HomeFixture::SetUp();
    }
    // The environment hands over bytes in the local encoding, hence fromLocal8Bit. With the folder
    // "/tmp/shots", the name "recents" gives "/tmp/shots/home-recents.png", and the ending makes
    // QPixmap write a PNG.
    QString path(const char* name) const {
        return QString::fromLocal8Bit(folder_) + "/home-" + name + ".png";
    }
    // What the screen shows in `area`, once what was asked of it has settled.
    void shootArea(const QRect& area, const char* name) {
        settle();
        // The condition is false throughout, so this is a plain wait of 300 ms with the event loop
        // running, which gives the X server time to paint what the grab reads back.
        processEventsUntil([] { return false; }, 300ms);
        // Window 0 stands for the whole screen, so popovers and popups that are windows of their
        // own come out in the picture too.
        const QPixmap shot = app().window()->screen()->grabWindow(0, area.x(), area.y(),
                                                                  area.width(), area.height());
        // QPixmap::save makes no folders and returns false when it can't write. An EXPECT lets the
        // remaining shots go ahead after one has failed.
        EXPECT_TRUE(shot.save(path(name))) << name;
    }
    void shootWindow(const char* name) { shootArea(app().window()->frameGeometry(), name); }
    // The widget draws itself into the pixmap here, so its place on the screen and whatever covers
    // it don't matter.
    void shootWidget(QWidget& widget, const char* name) {
        settle();
        EXPECT_TRUE(widget.grab().save(path(name))) << name;
    }
    // A title that no tab carries clicks nothing and reports nothing; the next shot would then
    // show the old tab.
    void clickTab(const QString& title) {
        for (auto* tab : home().tabView()->findChildren<NSButtonColor*>()) {
            if (tab->isTab() && tab->text() == title) {
                tab->click();
            }
        }
    }

    // Points into the process environment, so it isn't freed here. It stays null until SetUp has
    // read the variable.
    const char* folder_ = nullptr;
};

TEST_F(HomeScreenshots, TheHomeScreen) {
    logInAsAlice();
    app().window()->move(20, 20);
    shootWindow("recents");
    clickTab("Contacts");
    shootWindow("contacts");
    clickTab("Scheduled");
    shootWindow("scheduled");

    part<NSButtonColor>("conferenceFiltersButton")->click();
    shootWindow("conference-filters");
    // The same button is clicked once before the shot and once after it, so that the panel doesn't
    // stand in the shots that follow.
    part<NSButtonColor>("conferenceFiltersButton")->click();
    clickTab("Contacts");
    part<NSButtonColor>("contactFiltersButton")->click();
    shootWindow("contact-filters");
    part<NSButtonColor>("contactFiltersButton")->click();
    part<NSButtonColor>("addGroupButton")->click();
    shootWindow("create-group-inactive");
    // The name is all that changes between the two shots, which show the same panel with an empty
    // field and with a filled one.
    type(*part<NSTextFieldColor>("groupNameTextField"), "Family");
    shootWindow("create-group-active");
    part<NSButtonColor>("addGroupButton")->click();
    home().displayContactsPicker();
    shootWindow("contacts-picker");
    home().hideContactsPicker();

    // The presence picker in its popover, below the presence button.
    part<QPushButton>("presenceButton")->click();
    QWidget* picker = home().presenceListViewController();
    const QRect pickerArea(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    // The area grows by 4 at the sides and bottom and by 30 at the top, to take in the popover
    // around the picker. A picker of 150 by 147 at (100, 200) is shot as 158 by 181 from (96,
    // 170).
    shootArea(pickerArea.adjusted(-4, -30, 4, 4), "presence-picker");
    // Row 2 is the third one, "Busy".
    QTest::mouseClick(home().presenceListViewController()->cellAtRow(2), Qt::LeftButton);
    shootWindow("presence-busy");

    app().mute(true);
    shootWindow("muted");
    app().mute(false);

    home().showDemoIntroductionPopup();
    shootWindow("demo-popup");
    home().hidePopup();
    clickTab("Scheduled");
    part<NSButtonColor>("scheduleConferenceButton")->click();
    shootWindow("schedule-popup");
    home().hidePopup();
}

TEST_F(HomeScreenshots, TheGroupPicker) {
    GroupListViewController picker;
    std::vector<std::shared_ptr<Group>> groups;
    for (auto [name, kind] : {std::pair{"DefaultGroup", 0}, std::pair{"Family", 5},
                              std::pair{"Rowing club", 5}, std::pair{"Work", 5}}) {
        auto group = container().object<Group>();
        group->setName(name);
        // Kind 0, the default group, goes without a GUID; the other kinds get a random one, so no
        // two of them share an id.
        group->setGroupId(
            GroupId::withKind(kind, kind == 0 ? std::nullopt : std::optional(KTGUID::random())));
        groups.push_back(group);
    }
    // The current group is set ahead of the array, so it is known when the rows are filled.
    picker.setSelectedGroup(groups[1]);
    picker.setGroupsArray(groups);
    picker.show();
    shootWidget(picker, "group-picker");
}

TEST_F(HomeScreenshots, TheIncomingCallPopup) {
    // The friendship comes before the login, so that grace is among the contacts whose names the
    // popup looks up.
    befriendAliceAndGrace();
    logInAsAlice();
    for (auto [type, name] : {std::pair{0, "incoming-call"}, std::pair{2, "incoming-scheduled"}}) {
        auto invitation = container().object<Invitation>();
        invitation->setConferenceId(KTGUID::random());
        invitation->setInviter(*KTGUID::guidRef(kGraceId));
        auto info = container().object<ConferenceInfo>();
        info->setConferenceType(type);
        invitation->setConferenceInfo(info);
        home().invitationReceived(invitation, std::chrono::system_clock::now());
        MyWindow* window = home().invitationController()->window();
        // Fatal on purpose, as the window is dereferenced right below.
        ASSERT_NE(window, nullptr);
        // The name arrives only with the contacts. The result isn't asserted, so after a wait that
        // runs out the popup is shot without its name.
        processEventsUntil(
            [&] { return !window->findChild<QLabel*>("nickNameLabel")->text().isEmpty(); });
        shootArea(window->frameGeometry().adjusted(-6, -6, 6, 6), name);
        // Popups stand in the same corner of the screen, so the first has to be gone before the
        // second is shot.
        home().invitationController()->close();
    }
}

}  // namespace
